// The test server's garage: each account's cars, parts, staff, drivers and unlocked items, sent
// after the player info; the answers to the garage requests with fresh item ids; and the verbs
// that send garage messages on command.
#include "TestServer.h"
#include "Wire.h"

#include "core/DataNode.h"
#include "core/Text.h"

#include <algorithm>

namespace {

using namespace testserver;

// Keeps an account's garage as records already in wire form, so sending it is mostly a matter of
// joining bytes behind a count. LoadGarage fills it from a node, SendGarage queues it, and the
// requests append records or patch them in place. Purchases take fresh ids from nextItemId, and
// TakeGarageResult supplies a result that the garage command can script for one request. Renewing
// staff also draws on the account's money and on staffPrices. The ownedparts, staffupdate and
// seatpart commands queue messages without changing a garage.
constexpr std::uint32_t kOwnedPartSize = 17;
// The bytes behind a staff name: type 1, id 1, item id 4, days 2, installed 1, permanent 1.
// Lookups count back from the record's end by this number, so it must change together with
// PutStaff.
constexpr std::uint32_t kStaffFixedSize = 10;
// A driver's record: item id, level, experience, seven skills.
constexpr std::size_t kDriverSize = 16;
// The owned parts of a garage go in pages of this many at most.
constexpr std::size_t kPartsPage = 170;

std::uint32_t Int(const DataNode* node, const char* key)
{
    return static_cast<std::uint32_t>(node->GetInt(key, 0));
}

void PutPart(std::vector<std::uint8_t>& out, std::uint32_t itemId, std::uint32_t carId, std::uint32_t type,
             std::uint32_t id, std::uint32_t parent, std::uint32_t flag, std::uint32_t state)
{
    // Writes the 17 bytes of kOwnedPartSize. The item id has to come first, since kBuyParts puts
    // the new id over a record's first four bytes.
    PutU32(out, itemId);
    out.push_back(static_cast<std::uint8_t>(carId));
    out.push_back(static_cast<std::uint8_t>(type));
    PutU16(out, id);
    PutU32(out, parent);
    PutU32(out, flag);
    out.push_back(static_cast<std::uint8_t>(state));
}

void PutStaff(std::vector<std::uint8_t>& out, const std::u16string& name, std::uint32_t type, std::uint32_t id,
              std::uint32_t itemId, std::uint32_t days, bool installed, bool permanent)
{
    PutWide(out, name);
    out.push_back(static_cast<std::uint8_t>(type));
    out.push_back(static_cast<std::uint8_t>(id));
    PutU32(out, itemId);
    PutU16(out, days);
    out.push_back(installed ? 1 : 0);
    out.push_back(permanent ? 1 : 0);
}

// A driver's record: item id, level 1 and the skills given.
void PutDriver(std::vector<std::uint8_t>& out, std::uint32_t itemId, std::uint32_t level, std::uint32_t experience,
               const std::uint8_t (&skills)[7])
{
    // 4 + 1 + 4 + 7 bytes make the 16 of kDriverSize. RemoveStaff steps by that size and reads the
    // item id from the front.
    PutU32(out, itemId);
    out.push_back(static_cast<std::uint8_t>(level));
    PutU32(out, experience);
    out.insert(out.end(), std::begin(skills), std::end(skills));
}

// The length of the staff record at body + at, or 0 when it runs past length.
std::uint32_t StaffRecordSize(const std::uint8_t* body, std::uint32_t length, std::uint32_t at)
{
    if (at + 2 > length)
        return 0;
    // Two bytes of length, two per character, then the fixed fields: a name of 5 gives 2 + 10 + 10
    // = 22. A real record has at least 12 bytes, which leaves 0 free to mean failure.
    const std::uint32_t size = 2 + 2u * GetU16(body + at) + kStaffFixedSize;
    return at + size <= length ? size : 0;
}

}  // namespace

// Appends to what the garage holds, so a second call for the same account would double its
// records. Without a node hasGarage is not set, and SendGarage then sends nothing.
void TestServer::LoadGarage(Account& account, const DataNode* node)
{
    if (!node)
        return;
    account.hasGarage = true;
    Garage& garage = account.garage;
    garage.slots = Int(node, "slots");
    for (DataNode* car : node->FindAll("car[]")) {
        // A car takes 10 bytes: car id, item id, the byte 4 and the wear. kBuyCar appends the same
        // layout. The cars run together in one vector, so carCount has to move with them.
        garage.cars.push_back(static_cast<std::uint8_t>(Int(car, "carId")));
        PutU32(garage.cars, Int(car, "itemId"));
        garage.cars.push_back(4);
        PutU32(garage.cars, Int(car, "wear"));
        ++garage.carCount;
    }
    for (DataNode* part : node->FindAll("part[]")) {
        std::vector<std::uint8_t> record;
        PutPart(record, Int(part, "itemId"), Int(part, "carId"), Int(part, "type"), Int(part, "id"),
                Int(part, "parent"), Int(part, "flag"), Int(part, "state"));
        // Parts stay separate records, unlike the cars, which lets SendGarage split them into
        // pages by index.
        garage.parts.push_back(record);
    }
    for (DataNode* member : node->FindAll("staff[]")) {
        std::vector<std::uint8_t> record;
        PutStaff(record, Utf8ToUtf16(member->GetString("name", "")), Int(member, "type"), Int(member, "id"),
                 Int(member, "itemId"), Int(member, "days"), member->GetBool("installed", false),
                 member->GetBool("permanent", false));
        garage.staff.push_back(record);
    }
    for (DataNode* driver : node->FindAll("driver[]")) {
        // This is the order of the skill bytes in the record, so moving a name moves the value the
        // client reads.
        static const char* const kSkills[] = {"strength", "concentration", "stamina", "condition",
                                              "spirit",   "intelligence",  "attraction"};
        std::uint8_t skills[7];
        for (int n = 0; n < 7; ++n)
            skills[n] = static_cast<std::uint8_t>(driver->GetInt(kSkills[n], 0));
        // A driver's record is tied to the staff record by the item id alone. The two must be
        // equal for RemoveStaff to drop both.
        PutDriver(garage.drivers, Int(driver, "itemId"), Int(driver, "level"), Int(driver, "experience"), skills);
        ++garage.driverCount;
    }
    for (DataNode* item : node->FindAll("item[]")) {
        garage.items.push_back(static_cast<std::uint8_t>(Int(item, "group")));
        PutU16(garage.items, Int(item, "type"));
        PutU16(garage.items, Int(item, "code"));
        PutU32(garage.items, Int(item, "flag"));
        ++garage.itemCount;
    }
}

void TestServer::SendGarage(Stream& stream)
{
    const Account* account = stream.channelAccount;
    if (!account || !account->hasGarage)
        return;
    const Garage& garage = account->garage;
    std::vector<std::uint8_t> cars;
    cars.push_back(static_cast<std::uint8_t>(garage.carCount));
    cars.insert(cars.end(), garage.cars.begin(), garage.cars.end());
    QueuePacket(stream, kOwnedCars, cars);
    // The parts in two pages (one when there are none), the second the last.
    const std::size_t half = std::min((garage.parts.size() + 1) / 2, kPartsPage);
    for (int page = 1; page <= 2; ++page) {
        const std::size_t from = page == 1 ? 0 : half;
        const std::size_t to = page == 1 ? half : garage.parts.size();
        std::vector<std::uint8_t> body{static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(page == 2)};
        PutU16(body, static_cast<std::uint32_t>(to - from));
        for (std::size_t n = from; n < to; ++n)
            body.insert(body.end(), garage.parts[n].begin(), garage.parts[n].end());
        QueuePacket(stream, kOwnedParts, body);
    }
    std::vector<std::uint8_t> staff;
    staff.push_back(static_cast<std::uint8_t>(garage.staff.size()));
    for (const std::vector<std::uint8_t>& record : garage.staff)
        staff.insert(staff.end(), record.begin(), record.end());
    staff.push_back(static_cast<std::uint8_t>(garage.driverCount));
    staff.insert(staff.end(), garage.drivers.begin(), garage.drivers.end());
    QueuePacket(stream, kStaffList, staff);
}

// Reading the result uses it up, and the next request gets 0 again. A handler must therefore call
// this once and keep the value.
std::uint8_t TestServer::TakeGarageResult()
{
    const std::uint8_t result = garageResult;
    garageResult = 0;
    return result;
}

bool TestServer::OnGarageMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                                 std::string& facts, bool& bodyOk, bool& handled)
{
    handled = true;
    const auto need = [&](bool ok) {
        bodyOk = ok;
        return ok;
    };
    // Null on a stream without an account. Purchases are still answered then, with ids drawn as
    // usual, but nothing is stored.
    Garage* garage = stream.channelAccount ? &stream.channelAccount->garage : nullptr;
    switch (type) {
    case kBuyCar: {
        if (!need(length == 22))
            return false;
        const std::uint32_t car = body[16];
        const std::uint32_t paint = GetU32(body + 17);
        facts += " digest=" + Hex(body, 16) + " car=" + std::to_string(car) + " paint=" + std::to_string(paint) +
                 " flag=" + std::to_string(body[21]);
        std::vector<std::uint8_t> answer{TakeGarageResult(), static_cast<std::uint8_t>(car)};
        const bool bought = answer[0] == 0;
        // The paint draws its id before the car: with nextItemId at 100 a painted car is item 101
        // and its paint 100, while an unpainted car is 100. A refused purchase draws none.
        const std::uint32_t paintItem = bought && paint != 0 ? nextItemId++ : 0;
        const std::uint32_t item = bought ? nextItemId++ : 0;
        PutU32(answer, item);
        PutU32(answer, 0);
        PutU32(answer, bought ? paint : 0);
        PutU32(answer, paintItem);
        if (bought && garage) {
            garage->cars.push_back(static_cast<std::uint8_t>(car));
            PutU32(garage->cars, item);
            garage->cars.push_back(4);
            PutU32(garage->cars, 0);
            ++garage->carCount;
        }
        QueuePacket(stream, kBuyCarResult, answer);
        return true;
    }
    case kPresentCar: {
        std::uint32_t at = 0;
        std::u16string texts[3];
        for (std::u16string& text : texts) {
            // The two length bytes are tested before they are read, and the characters before the
            // loop reads them. The order of the two tests matters.
            if (at + 2 > length || at + 2 + 2u * GetU16(body + at) > length)
                return need(false);
            for (std::uint32_t n = 0; n < GetU16(body + at); ++n)
                text += static_cast<char16_t>(GetU16(body + at + 2 + 2 * n));
            at += 2 + 2u * GetU16(body + at);
        }
        if (!need(length == at + 22))
            return false;
        facts += " to=" + Escape(Utf16ToUtf8(texts[0])) + " digest=" + Hex(body + at, 16) +
                 " car=" + std::to_string(body[at + 16]);
        std::vector<std::uint8_t> answer{TakeGarageResult()};
        // Drawn whatever the result, so a refused present uses up an id, unlike a refused car.
        PutU32(answer, nextItemId++);          // the mail
        PutNarrow(answer, "20261215080000");
        PutWide(answer, Utf8ToUtf16(stream.channelAccount ? stream.channelAccount->playerName : ""));
        PutWide(answer, texts[0]);
        PutWide(answer, texts[1]);
        PutWide(answer, texts[2]);
        answer.push_back(0);
        answer.push_back(body[at + 16]);
        QueuePacket(stream, kPresentResult, answer);
        return true;
    }
    case kItemListRequest: {
        if (!need(length == 0))
            return false;
        std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(garage ? garage->itemCount : 0)};
        if (garage)
            answer.insert(answer.end(), garage->items.begin(), garage->items.end());
        QueuePacket(stream, kItemList, answer);
        return true;
    }
    case kBuyParts: {
        if (length < 22 || !need(length == 22 + kOwnedPartSize * GetU16(body + 20)))
            return false;
        const std::uint32_t count = GetU16(body + 20);
        facts += " car=" + std::to_string(GetU32(body)) + " digest=" + Hex(body + 4, 16) +
                 " count=" + std::to_string(count);
        std::vector<std::uint8_t> answer{TakeGarageResult()};
        const bool bought = answer[0] == 0;
        PutU16(answer, bought ? count : 0);
        for (std::uint32_t n = 0; bought && n < count; ++n) {
            std::vector<std::uint8_t> record(body + 22 + kOwnedPartSize * n, body + 22 + kOwnedPartSize * (n + 1));
            const std::uint32_t item = nextItemId++;
            // Puts the new item id over the client's, low byte first: 0x1234 becomes 34 12 00 00.
            // The rest of the record is stored and sent back as it came.
            for (int k = 0; k < 4; ++k)
                record[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(item >> (8 * k));
            answer.insert(answer.end(), record.begin(), record.end());
            if (garage)
                garage->parts.push_back(record);
        }
        QueuePacket(stream, kBuyPartsResult, answer);
        return true;
    }
    case kBuyGarageSlot: {
        if (!need(length == 1))
            return false;
        facts += " slots=" + std::to_string(body[0]);
        const std::uint8_t result = TakeGarageResult();
        // The body gives the new total, not the number to add. After a refusal the answer carries
        // the old total.
        if (result == 0 && garage)
            garage->slots = body[0];
        QueuePacket(stream, kGarageResult, {result, static_cast<std::uint8_t>(garage ? garage->slots : 0)});
        return true;
    }
    case kRepairCar: {
        if (!need(length == 5))
            return false;
        facts += " item=" + std::to_string(GetU32(body)) + " class=" + std::to_string(body[4]);
        std::vector<std::uint8_t> answer{TakeGarageResult()};
        PutU32(answer, GetU32(body));
        QueuePacket(stream, kRepairResult, answer);
        return true;
    }
    case kHireStaff: {
        if (!need(length >= 17))
            return false;
        const std::uint32_t count = body[16];
        std::uint32_t at = 17;
        std::vector<std::uint8_t> answer{TakeGarageResult(), 0};
        for (std::uint32_t n = 0; n < count; ++n) {
            const std::uint32_t size = StaffRecordSize(body, length, at);
            if (size == 0)
                return need(false);
            std::vector<std::uint8_t> record(body + at, body + at + size);
            const std::uint32_t item = nextItemId++;
            // Counted back from the record's end, past type and id. For a name of 5 the size is 22
            // and the item id starts at 22 - 10 + 2 = 14.
            const std::size_t itemAt = size - kStaffFixedSize + 2;
            for (int k = 0; k < 4; ++k)
                record[itemAt + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(item >> (8 * k));
            if (answer[0] == 0) {
                answer.insert(answer.end(), record.begin(), record.end());
                ++answer[1];
                if (garage)
                    garage->staff.push_back(record);
            }
            at += size;
        }
        if (!need(at == length))
            return false;
        facts += " digest=" + Hex(body, 16) + " count=" + std::to_string(count);
        QueuePacket(stream, kHireStaffResult, answer);
        return true;
    }
    case kRenewStaff:
        // Two bytes of count and 8 per member, so 3 members make 26. The length >= 2 test must
        // come first for GetU16 to have its bytes, and RenewStaff relies on this check, having
        // none itself.
        return need(length >= 2 && length == 2 + 8u * GetU16(body)) && RenewStaff(stream, body, length, facts);
    case kRemoveStaff:
        // The body is one staff record and nothing more. The length > 0 test is needed because
        // StaffRecordSize gives 0 for an empty body, which would equal its length.
        return need(StaffRecordSize(body, length, 0) == length && length > 0) && RemoveStaff(stream, body, length, facts);
    default:
        handled = false;
        return true;
    }
}

void TestServer::LoadStaffPrices(const DataNode* doc)
{
    for (DataNode* price : doc->FindAll("staffPrice[]"))
        staffPrices[Int(price, "type") * 256 + Int(price, "id")] = Int(price, "money");
}

namespace {

// Where the fixed fields of a staff record start: type, id, item id, days, installed, permanent.
std::size_t StaffFixedAt(const std::vector<std::uint8_t>& record)
{
    return record.size() - kStaffFixedSize;
}

std::uint32_t StaffItemId(const std::vector<std::uint8_t>& record)
{
    return GetU32(record.data() + StaffFixedAt(record) + 2);
}

// The pointer leads into the vector and holds until a record is added or removed.
std::vector<std::uint8_t>* FindStaffRecord(std::vector<std::vector<std::uint8_t>>& staff, std::uint32_t itemId)
{
    for (std::vector<std::uint8_t>& record : staff)
        if (StaffItemId(record) == itemId)
            return &record;
    return nullptr;
}

}  // namespace

// All or nothing: the first loop checks and adds up, and money and days change after the whole
// request has passed. Entry n has its item id at 2 + 8n and the days to add at 6 + 8n.
bool TestServer::RenewStaff(Stream& stream, const std::uint8_t* body, std::uint32_t, std::string& facts)
{
    const std::uint32_t count = GetU16(body);
    Account* account = stream.channelAccount;
    const std::uint8_t scripted = TakeGarageResult();
    // 7 is the success code of this answer, so a scripted 0 becomes 7. Other scripted values go
    // out as they are and skip the loop, except 7 itself, which acts as success.
    std::uint8_t result = scripted == 0 ? 7 : scripted;
    // Every member must be the account's and priced, and the money must pay for them all.
    std::vector<std::vector<std::uint8_t>*> members;
    // Wide enough that the sum cannot wrap before it is compared with the money. A member named
    // twice is charged and extended twice.
    std::uint64_t price = 0;
    for (std::uint32_t n = 0; result == 7 && n < count; ++n) {
        std::vector<std::uint8_t>* found = account ? FindStaffRecord(account->garage.staff, GetU32(body + 2 + 8 * n)) : nullptr;
        const auto priced = found ? staffPrices.find((*found)[StaffFixedAt(*found)] * 256u + (*found)[StaffFixedAt(*found) + 1])
                                  : staffPrices.end();
        if (priced == staffPrices.end()) {
            result = 1;
            break;
        }
        members.push_back(found);
        price += priced->second;
    }
    // The account test matters for a count of 0, when the loop has looked for nobody.
    if (result == 7 && (!account || price > account->money))
        result = 1;
    std::vector<std::uint8_t> answer{result};
    if (result == 7) {
        account->money -= static_cast<std::uint32_t>(price);
        PutU16(answer, count);
        for (std::uint32_t n = 0; n < count; ++n) {
            std::vector<std::uint8_t>& record = *members[n];
            const std::size_t daysAt = StaffFixedAt(record) + 6;
            // Days are kept in two bytes, so the sum is capped and does not wrap: 65000 + 1000
            // gives 65535. One term is widened first because the days to add are a full 32 bits.
            const std::uint64_t days =
                std::min<std::uint64_t>(GetU16(record.data() + daysAt) + std::uint64_t{GetU32(body + 6 + 8 * n)}, 0xFFFF);
            record[daysAt] = static_cast<std::uint8_t>(days);
            record[daysAt + 1] = static_cast<std::uint8_t>(days >> 8);
            PutU32(answer, StaffItemId(record));
            PutU32(answer, static_cast<std::uint32_t>(days));
        }
    } else {
        PutU16(answer, 0);
    }
    facts += " count=" + std::to_string(count) + " result=" + std::to_string(result) +
             " money=" + std::to_string(account ? account->money : 0);
    QueuePacket(stream, kRenewStaffResult, answer);
    return true;
}

bool TestServer::RemoveStaff(Stream& stream, const std::uint8_t* body, std::uint32_t length, std::string& facts)
{
    // The client's record serves to name the member; its other fields are not compared with the
    // stored ones. No packet is queued, and the outcome goes into facts.
    const std::uint32_t itemId = StaffItemId(std::vector<std::uint8_t>(body, body + length));
    bool removed = false;
    if (Account* account = stream.channelAccount) {
        std::vector<std::vector<std::uint8_t>>& staff = account->garage.staff;
        const std::size_t before = staff.size();
        staff.erase(std::remove_if(staff.begin(), staff.end(),
                                   [&](const std::vector<std::uint8_t>& record) { return StaffItemId(record) == itemId; }),
                    staff.end());
        removed = staff.size() != before;
        // A driver's record goes with him.
        std::vector<std::uint8_t>& drivers = account->garage.drivers;
        // After an erase the next driver has moved to the same offset, so at steps forward past
        // kept records only.
        for (std::size_t at = 0; at + kDriverSize <= drivers.size();) {
            if (GetU32(drivers.data() + at) == itemId) {
                drivers.erase(drivers.begin() + static_cast<std::ptrdiff_t>(at),
                              drivers.begin() + static_cast<std::ptrdiff_t>(at + kDriverSize));
                --account->garage.driverCount;
            } else {
                at += kDriverSize;
            }
        }
    }
    facts += " item=" + std::to_string(itemId) + " removed=" + (removed ? "yes" : "no");
    return true;
}

void TestServer::RegisterGarageCommands()
{
    // A missing key gives the fallback and succeeds, while a value ParseNumber turns down fails. A
    // mistyped number is thus reported and not replaced by the default.
    auto number = [](const Arguments& args, const char* key, std::uint32_t* value, std::uint32_t fallback) {
        auto it = args.find(key);
        if (it == args.end()) {
            *value = fallback;
            return true;
        }
        return ParseNumber(it->second, value);
    };
    commands["garage"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t result;
        if (!args.count("result") || !number(args, "result", &result, 0) || result > 255)
            return "result=R needed";
        // Waits for the next request that takes a result. Another garage command before that
        // replaces it.
        garageResult = static_cast<std::uint8_t>(result);
        return "";
    };
    commands["staffprice"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t type, id, money;
        // Type and id are held to one byte each, because type 0 with id 256 would share the key of
        // type 1 with id 0. Either may be left out and is then 0; money may not.
        if (!args.count("money") || !number(args, "type", &type, 0) || !number(args, "id", &id, 0) ||
            !number(args, "money", &money, 0) || type > 255 || id > 255)
            return "type=T id=I money=M needed";
        staffPrices[type * 256 + id] = money;
        return "";
    };
    commands["ownedparts"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream || !stream->channelAccount)
            return "no channel stream";
        std::uint32_t page, last, count, type, id, car, parent, flag, item;
        if (!number(args, "page", &page, 1) || !number(args, "last", &last, 1) || !number(args, "count", &count, 1) ||
            !number(args, "type", &type, 36) || !number(args, "id", &id, 1) || !number(args, "car", &car, 0) ||
            !number(args, "parent", &parent, 0) || !number(args, "flag", &flag, 1) ||
            !number(args, "item", &item, 5000) || count > 65535)
            return "bad number";
        std::vector<std::uint8_t> body{static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(last)};
        PutU16(body, count);
        // Item ids run on from item: item=5000 count=3 gives 5000, 5001 and 5002, with the other
        // fields alike.
        for (std::uint32_t n = 0; n < count; ++n)
            PutPart(body, item + n, car, type, id, parent, flag, 1);
        QueuePacket(*stream, kOwnedParts, body);
        return "";
    };
    // list=TYPE:ID:ITEM:DAYS,...; a driver (type 1) carries its record.
    commands["staffupdate"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream || !stream->channelAccount)
            return "no channel stream";
        if (!args.count("list"))
            return "list needed";
        std::vector<std::uint8_t> body{0};
        // The comma added here and the colon added to each entry end the last piece like the
        // others, so the loops need no special case for it.
        std::string text = args.at("list") + ",";
        for (std::size_t from = 0, comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1) {
            std::uint32_t fields[4] = {};
            std::string entry = text.substr(from, comma - from) + ":";
            int n = 0;
            // Takes four fields and ignores a fifth; too few are caught by the test on n below. A
            // bad entry ends the command before the packet is queued, so no part of the list is
            // sent.
            for (std::size_t f = 0, colon; n < 4 && (colon = entry.find(':', f)) != std::string::npos; f = colon + 1)
                if (!ParseNumber(entry.substr(f, colon - f), &fields[n++]))
                    return "bad list";
            if (n != 4)
                return "bad list";
            PutStaff(body, u"staff", fields[0], fields[1], fields[2], fields[3], false, false);
            // The driver's record follows its own staff record directly, whereas SendGarage puts
            // the drivers behind the whole staff.
            if (fields[0] == 1) {
                const std::uint8_t skills[7] = {10, 11, 12, 13, 14, 15, 16};
                PutDriver(body, fields[2], 2, 50, skills);
            }
            ++body[0];
        }
        QueuePacket(*stream, kStaffUpdate, body);
        return "";
    };
    commands["seatpart"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::uint32_t seat, type, id;
        // The three values go out as single bytes, so the part id is held to 255 here, while
        // ownedparts writes it in two bytes.
        if (!number(args, "seat", &seat, 0) || !number(args, "type", &type, 36) || !number(args, "id", &id, 1) ||
            seat > 255 || type > 255 || id > 255)
            return "bad number";
        QueuePacket(*stream, kSeatPart,
                    {static_cast<std::uint8_t>(seat), static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(id)});
        return "";
    };
}
