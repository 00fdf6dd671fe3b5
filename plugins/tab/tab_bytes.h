// Little-endian stores and the error type of the TAB file writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace itn::tab {

// A table that cannot be written as asked; what() is the message the module reports.
class ETabError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void PutDouble(uint8_t* p, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    Put32(p, static_cast<uint32_t>(u));
    Put32(p + 4, static_cast<uint32_t>(u >> 32));
}

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t Get32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline double GetDouble(const uint8_t* p) {
    const uint64_t u = Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

}  // namespace itn::tab
