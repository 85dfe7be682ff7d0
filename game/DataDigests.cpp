/*
 * Flattens car and staff prices into byte tables and reduces each table to an MD5 digest. A digest
 * call builds its table first and hashes it only when the table maker returned true. Record order,
 * record layout and the choice of part types all feed the hash, so changing one of them changes
 * the digest.
 */
#include "game/DataDigests.h"

#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "game/PartRules.h"

#include <algorithm>
#include <string>

namespace {

// The id is cut to 16 bits, so 0x12345 is written as 45 23. The amounts are shifted as unsigned
// values, which keeps negative ones exact: -1 becomes FF FF FF FF.
void PutRecord(std::vector<std::uint8_t>& table, int id, std::int32_t money, std::int32_t cash)
{
    const std::uint32_t words[] = {static_cast<std::uint32_t>(money), static_cast<std::uint32_t>(cash)};
    table.push_back(static_cast<std::uint8_t>(id & 0xFF));
    table.push_back(static_cast<std::uint8_t>((id >> 8) & 0xFF));
    for (std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            table.push_back(static_cast<std::uint8_t>(word >> shift));
}

bool IsCountedPartType(int partType)
{
    return partType != kPartRim && partType != kPartRocket && partType != kPartDecal && partType != kPartEcu &&
           partType != kPartTireCompound;
}

void Digest(const std::vector<std::uint8_t>& table, std::uint8_t digest[kDataDigestSize])
{
    Md5Context context;
    MD5Init(&context);
    MD5Update(&context, table.data(), static_cast<std::uint32_t>(table.size()));
    MD5Final(digest, &context);
}

}  // namespace

bool MakeCarDigestTable(int carId, std::vector<std::uint8_t>& table)
{
    table.clear();
    if (carId <= 0)
        return false;
    // Parts are gathered by type before anything is written: this gives the record count for the
    // reserve, and makes the output follow the type index whatever order the catalogue lists the
    // types in.
    std::vector<int> partIds[kPartTypeCount];
    std::size_t parts = 0;
    std::vector<int> types;
    IdCatalog::GetIds("partType", types);
    for (int type : types) {
        // The range is tested first because type then indexes partIds.
        if (type < 0 || type >= kPartTypeCount || !IsCountedPartType(type))
            continue;
        GetAvailableParts(carId, type, partIds[type]);
        parts += partIds[type].size();
    }
    // The extra one is the car's own record: 40 parts reserve 41 * 10 = 410 bytes.
    table.reserve((1 + parts) * kDigestRecordSize);
    Price car;
    const char* name = IdCatalog::NameOf("car", carId);
    const DataNode* node = name && GetDataRoot() ? GetDataRoot()->Find(name) : nullptr;
    // A failed read is logged but does not stop the table: the record is still written from car as
    // it stands, and the result stays true.
    if (!ReadPrice(node, car))
        LogError("invalid car for GetCarPrice; carId=%d", carId);
    PutRecord(table, carId, car.money, car.cash);
    for (int type = 0; type < kPartTypeCount; ++type) {
        for (int part : partIds[type]) {
            Price price;
            GetPartPrice(carId, type, part, price);
            PutRecord(table, part, price.money, price.cash);
        }
    }
    return true;
}

bool MakeCarDataDigest(int carId, std::uint8_t digest[kDataDigestSize])
{
    std::vector<std::uint8_t> table;
    if (!MakeCarDigestTable(carId, table))
        return false;
    Digest(table, digest);
    return true;
}

bool MakeStaffDigestTable(std::vector<std::uint8_t>& table)
{
    // After a false result the table may still hold the records written before the failure.
    table.clear();
    const DataNode* root = GetDataRoot();
    int written = 0;
    for (int type = 0; type < kStaffTypeCount; ++type) {
        const char* typeName = StaffTypeName(type);
        std::vector<std::string> names;
        IdCatalog::GetNames(typeName, names);
        for (const std::string& name : names) {
            // Without a data root the first name already fails, while a catalogue with no names
            // gives an empty table and true.
            const DataNode* node = root ? root->FindPathf("staff.%s", name.c_str()) : nullptr;
            if (!node) {
                LogError("Cannot find staff data[staff.%s]", name.c_str());
                return false;
            }
            // Tested before the write, so member 256 still fits and member 257 fails.
            if (written >= kMaxDigestStaff) {
                LogError("Too many staff[%d]", written);
                return false;
            }
            PutRecord(table, IdCatalog::IdOf(typeName, name.c_str()), node->GetInt("price.money", 0),
                      node->GetInt("price.cash", 0));
            ++written;
        }
    }
    return true;
}

bool MakeStaffDataDigest(std::uint8_t digest[kDataDigestSize])
{
    std::vector<std::uint8_t> table;
    if (!MakeStaffDigestTable(table))
        return false;
    Digest(table, digest);
    return true;
}
