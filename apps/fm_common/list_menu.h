// The list menu of the radio pages: a focused row that wraps round, and the
// first row shown, with at most eight rows in view.
#pragma once

constexpr int MENU_ROWS_IN_VIEW = 8;

extern int menu_cur;    // focused row
extern int menu_top;    // first row shown
extern int menu_count;  // number of rows

void SetMenuCount(int n);
int GetMenuCount();
void SetCurIndex(int i);  // only 0 <= i < menu_count
int GetCurIndex();
void SetTopIndex(int i);
int GetTopIndex();
void AddMenuIndex();
void ReduceMenuIndex();
