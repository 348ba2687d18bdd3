// The binary search of the sorted code tables. Every lookup of a sorted table
// answers exactly as this search does, including where a table holds a key
// twice: then the record it meets first wins.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesli {

// Searches `records` sorted by key(record) for `key`; stores value(record) of
// the record found in *out.
template <class Record, class Key, class KeyOf, class ValueOf, class Value>
bool binary_search(const Record *records, size_t count, Key key, KeyOf key_of, ValueOf value_of,
                   Value *out)
{
    long low = 0, high = static_cast<long>(count) - 1;
    while (low <= high) {
        const long mid = (low + high) / 2;
        const Key k = key_of(records[mid]);
        if (key < k) {
            high = mid - 1;
        } else if (key > k) {
            low = mid + 1;
        } else {
            *out = value_of(records[mid]);
            return true;
        }
    }
    return false;
}

// Tables of (u16, u16) records.
using Pair = uint16_t[2];

// Looks `key` up in field `key_field` (0 or 1) and gives the other field, or
// `missing` when the key is not in the table.
inline uint16_t search_pairs(const Pair *records, size_t count, int key_field, uint16_t key,
                             uint16_t missing)
{
    uint16_t value = missing;
    binary_search(
        records, count, key, [key_field](const Pair &r) { return r[key_field]; },
        [key_field](const Pair &r) { return r[1 - key_field]; }, &value);
    return value;
}

}  // namespace tesli
