#pragma once
// The price digests the client sends with its car and staff requests: the MD5 (core/Md5.h) of a
// table of 10-byte price records built from its own data, which the channel server compares
// with its own. A record is the id's low 16 bits, then money and cash (signed 32-bit), all
// little-endian; the price's flags are not part of it.
//
//     std::uint8_t digest[kDataDigestSize];
//     if (!MakeCarDataDigest(carId, digest)) LogError("Cannot make checksum[car=%d].", carId);
//
// The car's table is the car's own price, then the price of every part it can take, by part
// type and part id ascending; rims (2), rockets (36), decals (37), ECUs (38) and tyre compounds
// (39) are not counted. The staff table is every race queen, driver and engineer of the ID
// catalog in id order, at most kMaxDigestStaff. Main thread only.

#include <cstdint>
#include <vector>

constexpr int kDataDigestSize = 16;
constexpr int kDigestRecordSize = 10;
constexpr int kMaxDigestStaff = 256;

// False for a car id of 0 or below.
bool MakeCarDataDigest(int carId, std::uint8_t digest[kDataDigestSize]);
// False (logged) when a staff member has no data or there are more than kMaxDigestStaff.
bool MakeStaffDataDigest(std::uint8_t digest[kDataDigestSize]);

// The tables the digests are made of (tests and tools).
bool MakeCarDigestTable(int carId, std::vector<std::uint8_t>& table);
bool MakeStaffDigestTable(std::vector<std::uint8_t>& table);
