// The radio's two sealed files as a test writes and expects them: seven
// little-endian words for the attributes, forty 32-byte records for the
// stations, each followed by its CRC-32 (least significant byte first).
#pragma once

#include "sealed_files.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// bg_play, reserved, signal_level, reserved, area, cur_index, volume.
inline std::string fm_attr_file(const std::vector<int32_t> &fields) { return sealed(words(fields)); }

// The 40 records: every slot empty and labelled CH01 to CH40, except the
// frequencies given by slot, and the labels given by slot.
inline std::string fm_list_content(const std::map<int, int32_t> &freqs,
                                   const std::map<int, std::string> &labels = {})
{
    std::string s;
    for (int i = 0; i < 40; ++i) {
        auto f = freqs.find(i);
        s += le32(uint32_t(f == freqs.end() ? 0 : f->second));
        auto l = labels.find(i);
        if (l != labels.end())
            s += l->second;
        else
            s += std::string("CH") + char('0' + (i + 1) / 10) + char('0' + (i + 1) % 10);
        s += std::string(24, '\0');
    }
    return s;
}

inline std::string fm_list_file(const std::map<int, int32_t> &freqs, const std::map<int, std::string> &labels = {})
{
    return sealed(fm_list_content(freqs, labels));
}
