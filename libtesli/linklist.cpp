// A doubly linked list of the caller's pointers.
#include "tesli/linklist.h"

#include <cstdlib>

namespace {

// The node at position nth, counted from 1 and kept within 1..length.
_node_t *node_at(linklist_t *list, int nth)
{
    // This test also covers an empty list with nth 0 or more, where tail is null. With three
    // nodes, nth 5 gives the tail.
    if (nth >= list->length)
        return list->tail;
    _node_t *n = list->head;
    // Position 3 takes two steps from the head; for nth of 1 or less the loop does not run and the
    // head is returned.
    for (int i = 1; i < nth && n; ++i)
        n = n->next;
    return n;
}

// calloc leaves both links null until link_after sets them; the result is null when memory runs
// out, so callers test it before linking.
_node_t *new_node(void *data)
{
    _node_t *n = static_cast<_node_t *>(std::calloc(1, sizeof(_node_t)));
    if (n)
        n->data = data;
    return n;
}

// Takes n out of the list and frees the node but not its data, which passes to the caller. A null
// result means either no node or a node holding null.
void *unlink(linklist_t *list, _node_t *n)
{
    if (!n)
        return nullptr;
    (n->prev ? n->prev->next : list->head) = n->next;
    (n->next ? n->next->prev : list->tail) = n->prev;
    --list->length;
    void *data = n->data;
    std::free(n);
    return data;
}

// Links n in after `after`, or at the head when that is none.
void link_after(linklist_t *list, _node_t *after, _node_t *n)
{
    // n's own links are set first, because the lines below read n->next and then overwrite the
    // pointer it was copied from.
    n->prev = after;
    n->next = after ? after->next : list->head;
    (n->next ? n->next->prev : list->tail) = n;
    (after ? after->next : list->head) = n;
    ++list->length;
}

}  // namespace

TESLI_EXPORT linklist_t *_linklist_new(void) { return static_cast<linklist_t *>(std::calloc(1, sizeof(linklist_t))); }

TESLI_EXPORT int _linklist_length(linklist_t *list) { return list ? list->length : 0; }

TESLI_EXPORT void *_linklist_peek_head(linklist_t *list) { return list && list->head ? list->head->data : nullptr; }

TESLI_EXPORT void *_linklist_peek_tail(linklist_t *list) { return list && list->tail ? list->tail->data : nullptr; }

TESLI_EXPORT void *_linklist_peek_nth(linklist_t *list, int nth)
{
    if (!list)
        return nullptr;
    _node_t *n = node_at(list, nth);
    return n ? n->data : nullptr;
}

TESLI_EXPORT void _linklist_traverse(linklist_t *list, traverse_func func)
{
    if (!list || !func)
        return;
    // n->next is read after func returns, so func must not remove the node it is being called for.
    for (_node_t *n = list->head; n; n = n->next)
        func(n->data);
}

TESLI_EXPORT void _linklist_add_tail(linklist_t *list, void *data)
{
    _node_t *n = list ? new_node(data) : nullptr;
    if (n)
        link_after(list, list->tail, n);
}

TESLI_EXPORT void _linklist_add_head(linklist_t *list, void *data)
{
    _node_t *n = list ? new_node(data) : nullptr;
    if (n)
        link_after(list, nullptr, n);
}

TESLI_EXPORT void _linklist_add_nth(linklist_t *list, void *data, int nth)
{
    if (!list)
        return;
    // With three nodes, nth 3 appends, 0 prepends, and 1 inserts between the first and second.
    if (nth >= list->length)
        _linklist_add_tail(list, data);
    else if (nth < 1)
        _linklist_add_head(list, data);
    else if (_node_t *n = new_node(data))
        link_after(list, node_at(list, nth), n);
}

TESLI_EXPORT void *_linklist_del_tail(linklist_t *list) { return list ? unlink(list, list->tail) : nullptr; }

TESLI_EXPORT void *_linklist_del_head(linklist_t *list) { return list ? unlink(list, list->head) : nullptr; }

TESLI_EXPORT void *_linklist_del_nth(linklist_t *list, int nth)
{
    if (!list)
        return nullptr;
    return unlink(list, nth < 2 ? list->head : node_at(list, nth));
}

TESLI_EXPORT void _linklist_flush(linklist_t *list, _node_free_func func)
{
    if (!list)
        return;
    while (list->tail) {
        void *data = unlink(list, list->tail);
        // The node holding null is already unlinked here; the nodes before it stay in the list.
        if (!data)
            break;
        (func ? func : std::free)(data);
    }
}

TESLI_EXPORT void _linklist_free(linklist_t *list, _node_free_func func)
{
    if (!list)
        return;
    _linklist_flush(list, func);
    // A node whose data was none stopped the flush; its nodes go too.
    while (list->head)
        unlink(list, list->head);
    // The list goes last, since unlink updates its head, tail and length.
    std::free(list);
}
