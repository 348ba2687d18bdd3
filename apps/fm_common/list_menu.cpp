#include "list_menu.h"

int menu_cur = 0;
int menu_top = 0;
int menu_count = 0;

namespace {

// Scrolls so that the focused row is in view.
void follow_focus()
{
    if (menu_cur < menu_top)
        menu_top = menu_cur;
    else if (menu_cur > menu_top + MENU_ROWS_IN_VIEW - 1)
        menu_top = menu_cur - (MENU_ROWS_IN_VIEW - 1);
}

}  // namespace

void SetMenuCount(int n) { menu_count = n; }
int GetMenuCount() { return menu_count; }

void SetCurIndex(int i)
{
    if (i >= 0 && i < menu_count)
        menu_cur = i;
}

int GetCurIndex() { return menu_cur; }
void SetTopIndex(int i) { menu_top = i; }
int GetTopIndex() { return menu_top; }

void AddMenuIndex()
{
    menu_cur = menu_cur + 1 < menu_count ? menu_cur + 1 : 0;
    follow_focus();
}

void ReduceMenuIndex()
{
    menu_cur = menu_cur > 0 ? menu_cur - 1 : (menu_count > 0 ? menu_count - 1 : 0);
    follow_focus();
}
