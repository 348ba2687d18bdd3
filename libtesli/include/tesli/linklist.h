/* A doubly linked list of untyped pointers. Positions count from 1 at the
 * head; a missing list gives 0 or none and changes nothing. */
#ifndef TESLI_LINKLIST_H
#define TESLI_LINKLIST_H

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _node_ {
    void *data;
    struct _node_ *next;
    struct _node_ *prev;
} _node_t;

typedef struct linklist {
    _node_t *head;
    _node_t *tail;
    int length;
} linklist_t;

typedef void (*traverse_func)(void *data);
typedef void (*_node_free_func)(void *data);

/* None when memory runs out. */
TESLI_EXPORT linklist_t *_linklist_new(void);
TESLI_EXPORT int _linklist_length(linklist_t *list);
TESLI_EXPORT void *_linklist_peek_head(linklist_t *list);
TESLI_EXPORT void *_linklist_peek_tail(linklist_t *list);
/* nth of length or more gives the tail, below 2 the head. */
TESLI_EXPORT void *_linklist_peek_nth(linklist_t *list, int nth);
TESLI_EXPORT void _linklist_traverse(linklist_t *list, traverse_func func);
/* A node that cannot be allocated is not added. */
TESLI_EXPORT void _linklist_add_tail(linklist_t *list, void *data);
TESLI_EXPORT void _linklist_add_head(linklist_t *list, void *data);
/* nth of length or more appends, below 1 prepends, else inserts after nth. */
TESLI_EXPORT void _linklist_add_nth(linklist_t *list, void *data, int nth);
TESLI_EXPORT void *_linklist_del_tail(linklist_t *list);
TESLI_EXPORT void *_linklist_del_head(linklist_t *list);
/* nth of length or more removes the tail, below 2 the head. */
TESLI_EXPORT void *_linklist_del_nth(linklist_t *list, int nth);
/* Removes nodes from the tail, handing their data to func (free when none),
 * until the list is empty or a node's data is none. */
TESLI_EXPORT void _linklist_flush(linklist_t *list, _node_free_func func);
TESLI_EXPORT void _linklist_free(linklist_t *list, _node_free_func func);

#ifdef __cplusplus
}
#endif

#endif
