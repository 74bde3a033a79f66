/*
 * Checks a user-location client from the byte level up to whole lookups. The first tests compare
 * built queries, address checks and HMAC-MD5 digests with fixed values; the next feed hand-made
 * DNS messages and "LX" texts to the parsers. The later ones run dnsmasq, NSD and small location
 * servers on loopback, so that an address goes through the DNS query, the record found there and
 * the request to the location server. Two pieces of global state tie the tests together:
 * g_UlsResultCode, which holds the outcome of the latest call, and the name server port, which has
 * to return to 53 after a test has changed it.
 */
#include "net/user_location.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/text_database.h"
#include "tests/net/uls_servers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes of the text without a closing zero, so that the size is the length to be hashed.
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Reads two hex digits per byte, so "0102" gives {1, 2}. The bound i + 1 < size leaves out a
// single digit at the end, and std::stoi throws on a pair that doesn't start with a hex digit.
Bytes Hex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The address of the tests' dnsmasq.
std::string Dnsmasq_Host() { return uls_test::Dnsmasq::kHost; }

// ---- Byte-level checks -------------------------------------------------------------------

TEST(UserLocationQuery, GoldenBytesOfTheTxtAndSrvQueries) {
  // The query builder takes the address by reference and lowers it, so this has to be a variable,
  // and it is set anew before the SRV query below to start from mixed case again.
  std::string address = "User@Example.Test";
  const Bytes txt = BuildDnsQuery(address, kDnsTxt, 0x1234);
  EXPECT_EQ(address, "user@example.test") << "lower-cased in place";
  const Bytes name = {7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 4, 't', 'e', 's', 't', 0};
  // Two bytes of length, as DNS over TCP has them, then the twelve-byte header: the id, the flags
  // with only "recursion desired" set, one question and no records. The length doesn't count
  // itself: 12 for the header, 14 for the name and 4 for type and class make 30.
  Bytes expected = {0, 30, 0x12, 0x34, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), name.begin(), name.end());
  expected.insert(expected.end(), {0, 16, 0, 1});
  EXPECT_EQ(txt, expected);

  address = "User@Example.Test";
  const Bytes srv = BuildDnsQuery(address, kDnsSrv, 0xBEEF);
  // An SRV query puts the labels "uls" and "tcp" before the domain, without the underscores usual
  // in SRV names. The name takes 22 bytes, so the length is 12 + 22 + 4 = 38.
  const Bytes srvName = {3, 'u', 'l', 's', 3, 't', 'c', 'p', 7, 'e', 'x', 'a', 'm', 'p', 'l', 'e',
                         4, 't', 'e', 's', 't', 0};
  expected = {0, 38, 0xBE, 0xEF, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), srvName.begin(), srvName.end());
  expected.insert(expected.end(), {0, 33, 0, 1});
  EXPECT_EQ(srv, expected);
  // The length prefix: the encoded name (without its final zero byte) plus 17; the whole
  // query that plus 19.
  EXPECT_EQ(srv[0] << 8 | srv[1], static_cast<int>(srvName.size() - 1) + 17);
  EXPECT_EQ(srv.size(), srvName.size() - 1 + 19);

  // Type 2 asks for the text as it stands; unknown types are refused.
  std::string ns = "Example.Test";
  const Bytes nsQuery = BuildDnsQuery(ns, kDnsNs, 1);
  // Index 14 is the first byte of the name, after the 2 length bytes and the 12 header bytes. The
  // capital E after it shows that a name server query neither drops a user part nor lowers the
  // text.
  EXPECT_EQ(nsQuery[14], 7);
  EXPECT_EQ(nsQuery[15], 'E');
  std::string other = "a@b.test";
  EXPECT_TRUE(BuildDnsQuery(other, 28, 1).empty());
  EXPECT_EQ(g_UlsResultCode, kUlsBadKind);
}

// An answer of 0 accepts the address and -1 refuses it. The user part may be empty, but the domain
// needs at least two labels, and none of them may be empty, not even the one after a final dot.
TEST(UserLocationQuery, UserAddressChecks) {
  const struct {
    const char* address;
    int answer;
  } cases[] = {
      {"astrid@example.test", 0},
      {"Astrid@Sub_1.Example-Two.TEST", 0},
      {"@example.test", 0},
      {"astrid.example.test", -1},        // no '@'
      {"astrid@exa mple.test", -1},       // a bad character
      {"astrid@exa!mple.test", -1},
      {"astrid@b@example.test", -1},
      {"astrid@example", -1},             // no '.'
      {"astrid@example..test", -1},       // an empty label
      {"astrid@.example.test", -1},
      {"astrid@example.test.", -1},
  };
  for (const auto& c : cases) {
    std::string text = c.address;
    EXPECT_EQ(ParseUserAddress(text), c.answer) << c.address;
  }
  // 63 is the longest label DNS can carry, so the two addresses sit on either side of that limit.
  std::string label63 = "a@" + std::string(63, 'x') + ".test";
  std::string label64 = "a@" + std::string(64, 'x') + ".test";
  EXPECT_EQ(ParseUserAddress(label63), 0);
  EXPECT_EQ(ParseUserAddress(label64), -1);
  // A name longer than DNS carries is refused when the query is built.
  std::string longName = "a@";
  // Five labels of 60 letters with their dots make 305 characters, and "test" brings the domain to
  // 309. Each label is short enough for ParseUserAddress, which doesn't judge the total; the
  // 255-byte limit on a name shows only in BuildDnsQuery.
  for (int i = 0; i < 5; ++i) longName += std::string(60, 'x') + ".";
  longName += "test";
  ASSERT_EQ(ParseUserAddress(longName), 0);
  EXPECT_TRUE(BuildDnsQuery(longName, kDnsTxt, 1).empty());
  EXPECT_EQ(g_UlsResultCode, kUlsBadAddress);
}

// The 80-byte keys are longer than MD5's 64-byte block and so take the path that hashes the key
// first; the shorter keys are padded instead. The last text is itself longer than a block, which
// makes the inner hash run over several blocks.
TEST(HmacMd5, Rfc2202TestVectors) {
  const struct {
    Bytes key;
    Bytes data;
    const char* digest;
  } cases[] = {
      {Bytes(16, 0x0b), Of("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d"},
      {Of("Jefe"), Of("what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738"},
      {Bytes(16, 0xaa), Bytes(50, 0xdd), "56be34521d144c88dbb8c733f0e8b3f6"},
      {Hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Bytes(50, 0xcd),
       "697eaf0aca3a3aea3a75164746ffaa79"},
      {Bytes(16, 0x0c), Of("Test With Truncation"), "56461ef2342edc00f9bab995690efd4c"},
      {Bytes(80, 0xaa), Of("Test Using Larger Than Block-Size Key - Hash Key First"),
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {Bytes(80, 0xaa),
       Of("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "6f630fad67cda0ee1fb1f562db3aa53e"},
  };
  for (const auto& c : cases) {
    std::uint8_t digest[16];
    HmacMd5(c.data.data(), c.data.size(), c.key.data(), c.key.size(), digest);
    EXPECT_EQ(Bytes(digest, digest + 16), Hex(c.digest)) << c.digest;
  }
  // MD5 of a text, cut at its first zero byte: "abc".
  std::uint8_t md5[16];
  Md5OfText("abc", md5);
  EXPECT_EQ(Bytes(md5, md5 + 16), Hex("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(UserLocationQuery, SmallHelpers) {
  EXPECT_EQ(GetPlatformCode(), 0);
  // 32767 is the largest bound tried that still gives a number from 0 to n - 1. Zero and 40000 lie
  // outside the accepted range and give 0 instead of an error.
  for (int n : {1, 2, 7, 32767}) {
    const int r = RandomBelow(n);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, n);
  }
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(40000), 0);
  // The content's name server.
  ASSERT_TRUE(g_TextDatabase.Load(0));
  EXPECT_EQ(GetDefaultNameServer(), "127.0.0.1");
}

// ---- Response parsing ---------------------------------------------------------------------

// A response to one TXT question for "a.test" with the given records after it.
Bytes Response(std::uint8_t rcode, std::uint16_t an, std::uint16_t ns, std::uint16_t ar,
               const Bytes& records) {
  // Builds the message without the two-byte length that queries carry. The counts are written as
  // given, whether or not the records match them, which lets a test announce more than it sends.
  // The question's name starts at offset 12 and its label "test" at offset 14; the records start
  // at offset 24. Pointers in the tests rely on these offsets.
  Bytes r = {0x12, 0x34, 0x81, static_cast<std::uint8_t>(0x80 | rcode), 0, 1,
             static_cast<std::uint8_t>(an >> 8), static_cast<std::uint8_t>(an),
             static_cast<std::uint8_t>(ns >> 8), static_cast<std::uint8_t>(ns),
             static_cast<std::uint8_t>(ar >> 8), static_cast<std::uint8_t>(ar),
             1, 'a', 4, 't', 'e', 's', 't', 0, 0, 16, 0, 1};
  r.insert(r.end(), records.begin(), records.end());
  return r;
}

// A record owned by the question's name (a pointer to offset 12).
Bytes Record(std::uint8_t type, const Bytes& data, int lengthOverride = -1) {
  // The override changes only the length written into the record, not the data, so a record can
  // claim more bytes than it has.
  const std::size_t length = lengthOverride >= 0 ? static_cast<std::size_t>(lengthOverride) : data.size();
  // Twelve bytes come before the data: the name pointer, type, class, a time to live of 60 and the
  // length. The data of the first record in a Response therefore starts at 24 + 12 = 36.
  Bytes r = {0xC0, 12, 0, type, 0, 1, 0, 0, 0, 60, static_cast<std::uint8_t>(length >> 8),
             static_cast<std::uint8_t>(length)};
  r.insert(r.end(), data.begin(), data.end());
  return r;
}

// Drops bytes from the end. The count must not exceed the size, because the subtraction is
// unsigned.
Bytes Cut(Bytes bytes, std::size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(UserLocationResponse, EntriesOfEachKind) {
  // Priority 5, weight 7 and port 0x0FA0 = 4000, then a compressed name: the label "uls" followed
  // by a pointer to offset 14, where the question's "test" stands.
  const Bytes srvData = {0, 5, 0, 7, 0x0F, 0xA0, 3, 'u', 'l', 's', 0xC0, 14};  // uls.test
  // Two character-strings in one record, of 10 and 4 bytes. Only the first is to become the
  // target.
  const Bytes txtData = {10, 'L', 'X', ' ', '1', ' ', '2', ' ', '3', ' ', 'h', 4, 'm', 'o', 'r', 'e'};
  // The preference of 10 comes before the name, so the parser has to step over two bytes to reach
  // the pointer to "a.test".
  const Bytes mxData = {0, 10, 0xC0, 12};
  const Bytes aData = {127, 0, 0, 9};
  const Bytes response = Response(0, 4, 0, 0,
                                  Cat({Record(kDnsSrv, srvData), Record(kDnsTxt, txtData),
                                       Record(kDnsMx, mxData), Record(kDnsA, aData)}));
  const std::optional<DnsRecordList> list = ParseDnsResponse(response);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->answers);
  // The section is 2 when the list comes from the answers and 3 when it comes from the authority
  // records.
  EXPECT_EQ(list->section, 2);
  ASSERT_EQ(list->entries.size(), 4u);
  EXPECT_EQ(list->entries[0].type, kDnsSrv);
  EXPECT_EQ(list->entries[0].Priority(), 5);
  EXPECT_EQ(list->entries[0].Weight(), 7);
  EXPECT_EQ(list->entries[0].Port(), 4000);
  EXPECT_EQ(list->entries[0].target, "uls.test");
  EXPECT_FALSE(list->entries[0].ipv4Literal);
  EXPECT_EQ(list->entries[1].target, "LX 1 2 3 h") << "the first character-string";
  EXPECT_EQ(list->entries[2].target, "a.test");
  EXPECT_EQ(list->entries[3].target, "127.0.0.9");
  EXPECT_TRUE(list->entries[3].ipv4Literal);
  EXPECT_EQ(list->entries[3].fields[0], 127);

  // Without answers the authority records are the list: a referral.
  const Bytes nsData = {3, '1', '2', '7', 1, '0', 1, '0', 1, '3', 0};
  const std::optional<DnsRecordList> referral =
      ParseDnsResponse(Response(0, 0, 1, 1, Cat({Record(kDnsNs, nsData), Record(kDnsA, aData)})));
  ASSERT_TRUE(referral);
  EXPECT_FALSE(referral->answers);
  EXPECT_EQ(referral->section, 3);
  EXPECT_EQ(referral->entries.at(0).target, "127.0.0.3");
  EXPECT_TRUE(referral->entries.at(0).ipv4Literal);
}

TEST(UserLocationResponse, MalformedResponsesAreRefused) {
  // An NS record whose name takes the given number of pointer hops: a pointer to a chain
  // of pointers that ends at the name "x".
  auto hops = [](int count) {
    // The response starts with its question only, so that its size gives the offset at which the
    // record will begin; the record itself is appended at the end.
    Bytes response = Response(0, 1, 0, 0, {});
    const std::size_t data = response.size() + 12;  // where the record's data begins
    auto pointer = [](std::size_t to) {
      return Bytes{static_cast<std::uint8_t>(0xC0 | (to >> 8)), static_cast<std::uint8_t>(to)};
    };
    // The record's data is one pointer followed by this chain, so "x" stands at data + 2 = 38.
    // With a count of 1 the leading pointer goes straight there.
    Bytes chain = {1, 'x', 0};
    std::size_t last = data + 2;
    for (int i = 1; i < count; ++i) {
      const Bytes p = pointer(last);
      // The new pointer will land at the present end of the chain, so its offset has to be taken
      // before the insert. For a count of 2 the chain holds 3 bytes, the new pointer stands at 41
      // and leads to 38, and the record's first pointer leads to 41.
      last = data + 2 + chain.size();
      chain.insert(chain.end(), p.begin(), p.end());
    }
    const Bytes record = Record(kDnsNs, Cat({pointer(last), chain}));
    response.insert(response.end(), record.begin(), record.end());
    return response;
  };
  {
    const std::optional<DnsRecordList> sixteen = ParseDnsResponse(hops(16));
    ASSERT_TRUE(sixteen) << "16 hops are allowed";
    EXPECT_EQ(sixteen->entries.at(0).target, "x");
  }
  // Each label takes 64 bytes with its length byte. Three of them and the final zero make 193
  // bytes; four reach 256 before the zero is counted, which is over the limit of 255.
  auto longName = [](std::size_t labels) {
    Bytes name;
    for (std::size_t i = 0; i < labels; ++i) {
      name.push_back(63);
      name.insert(name.end(), 63, 'n');
    }
    name.push_back(0);
    return Response(0, 1, 0, 0, Record(kDnsNs, name));
  };
  ASSERT_TRUE(ParseDnsResponse(longName(3)));  // 193 bytes

  // A sound message that holds nothing, either by RCODE 3 or by having no records, counts as "not
  // found"; another error code or broken bytes count as a DNS failure. The pointer {0xC0, 36}
  // refers to itself because the first record's data starts at offset 36, and {0xC3, 0xFF} refers
  // to offset 1023, far behind the end.
  const struct {
    const char* what;
    Bytes response;
    std::uint8_t code;
  } cases[] = {
      {"RCODE 3", Response(3, 0, 0, 0, {}), kUlsNotFound},
      {"RCODE 2", Response(2, 0, 0, 0, {}), kUlsDnsFailure},
      {"no records at all", Response(0, 0, 0, 0, {}), kUlsNotFound},
      {"shorter than the flags", {0x12, 0x34, 0x81}, kUlsDnsFailure},
      {"shorter than the counts", {0x12, 0x34, 0x81, 0x80, 0, 1}, kUlsDnsFailure},
      {"a question cut short", Cut(Response(0, 0, 0, 0, {}), 3), kUlsDnsFailure},
      {"more records announced than sent", Response(0, 2, 0, 0, Record(kDnsA, {1, 2, 3, 4})), kUlsDnsFailure},
      {"RDLENGTH past the end", Response(0, 1, 0, 0, Record(kDnsA, {1, 2, 3, 4}, 200)), kUlsDnsFailure},
      {"an A record of 3 bytes", Response(0, 1, 0, 0, Record(kDnsA, {1, 2, 3})), kUlsDnsFailure},
      {"an SRV record of 5 bytes", Response(0, 1, 0, 0, Record(kDnsSrv, {0, 1, 0, 1, 0})), kUlsDnsFailure},
      {"a TXT string past its record", Response(0, 1, 0, 0, Record(kDnsTxt, {9, 'a', 'b'})), kUlsDnsFailure},
      {"a name past the end", Response(0, 1, 0, 0, Record(kDnsNs, {5, 'a', 'b'})), kUlsDnsFailure},
      {"a pointer past the end", Response(0, 1, 0, 0, Record(kDnsNs, {0xC3, 0xFF})), kUlsDnsFailure},
      {"a pointer to itself", Response(0, 1, 0, 0, Record(kDnsNs, {0xC0, 36})), kUlsDnsFailure},
      {"a label of 64 bytes", Response(0, 1, 0, 0, Record(kDnsNs, Cat({{64}, Bytes(64, 'a'), {0}}))),
       kUlsDnsFailure},
      {"17 pointer hops", hops(17), kUlsDnsFailure},
      {"a name of 256 bytes", longName(4), kUlsDnsFailure},
  };
  for (const auto& c : cases) {
    // Set to success first, so that a refusal that leaves the code alone is noticed and an earlier
    // case's code can't pass for this one's.
    g_UlsResultCode = kUlsSuccess;
    EXPECT_FALSE(ParseDnsResponse(c.response)) << c.what;
    EXPECT_EQ(g_UlsResultCode, c.code) << c.what;
  }
}

TEST(UserLocationResponse, LxTextForm) {
  // The three numbers may be parted by runs of spaces, tabs or line feeds, and spaces after the
  // target are dropped. The limits are on digits as well as on values: "0000001" is refused
  // although it means 1. The "LX" must be in capitals with white space behind it, so other TXT
  // records such as the SPF one are passed over.
  const struct {
    const char* text;
    bool ok;
    int priority, weight, port;
    const char* target;
  } cases[] = {
      {"LX 5 0 4000 127.0.0.1", true, 5, 0, 4000, "127.0.0.1"},
      {"LX   999\t65534\n65534  host.example.test  ", true, 999, 65534, 65534, "host.example.test"},
      {"LX 1 2 3", false, 0, 0, 0, ""},            // no target
      {"LX 1000 0 1 h", false, 0, 0, 0, ""},       // priority of four digits
      {"LX 1 65535 1 h", false, 0, 0, 0, ""},      // weight not below 65535
      {"LX 1 1 65535 h", false, 0, 0, 0, ""},      // port not below 65535
      {"LX 1 1 0000001 h", false, 0, 0, 0, ""},    // seven digits
      {"LX 1x 1 1 h", false, 0, 0, 0, ""},
      {"lx 1 1 1 h", false, 0, 0, 0, ""},
      {"LX1 1 1 h", false, 0, 0, 0, ""},
      {"v=spf1 -all", false, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    DnsEntry e;
    EXPECT_EQ(ParseLxText(c.text, e), c.ok) << c.text;
    // A refused text promises nothing about the entry, so its fields are compared only after a
    // success.
    if (!c.ok) continue;
    EXPECT_EQ(e.Priority(), c.priority) << c.text;
    EXPECT_EQ(e.Weight(), c.weight) << c.text;
    EXPECT_EQ(e.Port(), c.port) << c.text;
    EXPECT_EQ(e.target, c.target) << c.text;
  }
  DnsEntry e;
  // "1 1 1 " takes 6 characters, so 249 letters bring the part after "LX " to 255, the longest
  // accepted, and 250 letters bring it to 256.
  EXPECT_TRUE(ParseLxText("LX 1 1 1 " + std::string(249, 'h'), e));
  EXPECT_FALSE(ParseLxText("LX 1 1 1 " + std::string(250, 'h'), e)) << "256 after \"LX \"";
}

// ---- Against real servers on loopback -----------------------------------------------------

class UserLocationServers : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the tests themselves needn't ask whether
  // dnsmasq is there.
  void SetUp() override {
    if (uls_test::Dnsmasq::Program().empty())
      GTEST_SKIP() << "dnsmasq is not installed (Debian package dnsmasq-base)";
  }
  // The port is global and would carry over into later tests. GoogleTest calls TearDown after a
  // failed ASSERT too, so the reset doesn't depend on how the body ended.
  void TearDown() override { SetNameServerPort(53); }
};

// Holds bare pointers and owns nothing, so the strings must live until ExpectLookups returns.
struct LookupCase {
  const char* address;
  std::uint8_t code;
  const char* answer;  // null: no answer
};

void ExpectLookups(const std::vector<LookupCase>& cases, const std::string& nameServer) {
  for (const LookupCase& c : cases) {
    // A fresh copy for each case, because a lookup may change the name server it is given: it
    // follows referrals and clears the name after a failed exchange.
    std::string server = nameServer;
    g_UlsResultCode = 0;
    const std::optional<std::string> answer = LocateUserIp(c.address, server);
    EXPECT_EQ(static_cast<int>(g_UlsResultCode), c.code) << c.address;
    if (c.answer == nullptr)
      EXPECT_FALSE(answer) << c.address << " answered " << answer.value_or("");
    else
      EXPECT_EQ(answer.value_or("(none)"), c.answer) << c.address;
  }
}

TEST_F(UserLocationServers, LookupsAgainstDnsmasq) {
  uls_test::TestLocationServer found, other, unknown, status10, status12, status7;
  ASSERT_TRUE(found.Start(1, "10.20.30.40"));
  ASSERT_TRUE(other.Start(1, "10.20.30.41"));
  ASSERT_TRUE(unknown.Start(1, "0.0.0.0"));
  ASSERT_TRUE(status10.Start(10, ""));
  ASSERT_TRUE(status12.Start(12, ""));
  ASSERT_TRUE(status7.Start(7, ""));
  auto port = [](const uls_test::TestLocationServer& s) { return std::to_string(s.Port()); };
  auto lx = [&](const char* domain, const uls_test::TestLocationServer& s) {
    return std::string("--txt-record=") + domain + ",LX 5 0 " + port(s) + " 127.0.0.1";
  };
  auto srv = [&](const char* domain, const char* target, const uls_test::TestLocationServer& s,
                 int priority) {
    // dnsmasq takes the fields as name, target, port, priority and weight, while the LX text above
    // has priority and weight before the port.
    return std::string("--srv-host=uls.tcp.") + domain + "," + target + "," + port(s) + "," +
           std::to_string(priority) + ",0";
  };
  uls_test::Dnsmasq dns;
  // "both.test" has an LX text and an SRV record that lead to different servers, so the address
  // returned shows which was used. In "equal.test" two records share priority 10, and a third with
  // 20 leads to a server that refuses, so a wrong choice by priority would fail the lookup.
  ASSERT_TRUE(dns.Start({lx("both.test", found), srv("both.test", "127.0.0.1", other, 0),
                         srv("srv.test", "127.0.0.1", found, 3),
                         srv("equal.test", "127.0.0.1", found, 10),
                         srv("equal.test", "localhost", other, 10),
                         srv("equal.test", "127.0.0.1", status7, 20), lx("unknown.test", unknown),
                         lx("status10.test", status10), lx("status12.test", status12),
                         lx("status7.test", status7)}));
  SetNameServerPort(dns.Port());

  // Of the two equal SRV records, the one the server lists later wins.
  std::string equal = "astrid@equal.test";
  const Bytes query = BuildDnsQuery(equal, kDnsSrv, 0x4242);
  // The order in which dnsmasq lists the two records isn't assumed. The test sends the same query
  // itself and reads the order from the reply.
  Bytes raw;
  ASSERT_TRUE(SendDnsQuery(Dnsmasq_Host(), query, raw));
  const std::optional<DnsRecordList> records = ParseDnsResponse(raw);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->entries.size(), 3u);
  const DnsEntry* later = nullptr;
  // Each match replaces the one before, so the pointer ends at the last entry with priority 10. It
  // points into the list, which must stay alive while it is used.
  for (const DnsEntry& e : records->entries)
    if (e.Priority() == 10) later = &e;
  ASSERT_NE(later, nullptr);
  // The two servers listen on different ports, so the port of the winning record tells which
  // address to expect.
  const char* equalAnswer = later->Port() == found.Port() ? "10.20.30.40" : "10.20.30.41";

  // The last address comes from a temporary string. Its c_str() stays valid because temporaries
  // live until the end of the whole call expression.
  ExpectLookups({{"astrid@both.test", kUlsSuccess, "10.20.30.40"},
                 {"astrid@srv.test", kUlsSuccess, "10.20.30.40"},
                 {"astrid@equal.test", kUlsSuccess, equalAnswer},
                 {"astrid@nobody.test", kUlsNotFound, nullptr},
                 {"Astrid@BOTH.Test", kUlsSuccess, "10.20.30.40"},
                 {"astrid@unknown.test", kUlsUnknownUser, nullptr},
                 {"astrid@status10.test", kUlsStatus10, nullptr},
                 {"astrid@status12.test", kUlsRefused, nullptr},
                 {"astrid@status7.test", kUlsRefused, nullptr},
                 {"astrid.both.test", kUlsBadAddress, nullptr},
                 {"astrid@bo th.test", kUlsBadAddress, nullptr},
                 {"astrid@both", kUlsBadAddress, nullptr},
                 {("astrid@" + std::string(64, 'b') + ".test").c_str(), kUlsBadAddress, nullptr}},
                Dnsmasq_Host());

  // LX before SRV: the domain with both was never asked for its SRV record.
  const std::string log = dns.QueryLog();
  // The log shows what the answers can't: a lookup that asked for SRV as well and then ignored the
  // reply would return the same address.
  EXPECT_NE(log.find("query[TXT] both.test"), std::string::npos) << log;
  EXPECT_EQ(log.find("query[SRV] uls.tcp.both.test"), std::string::npos) << log;
  EXPECT_NE(log.find("query[SRV] uls.tcp.srv.test"), std::string::npos) << log;
  // Upper case was lowered before the query went out, and before the request.
  EXPECT_EQ(log.find("BOTH"), std::string::npos);
  bool lowered = false;
  for (const auto& r : found.Requests()) lowered = lowered || r.body == "astrid@both.test\n";
  EXPECT_TRUE(lowered);
  EXPECT_TRUE(other.Requests().size() <= 1u) << "only the equal-priority case reaches it";

  // The request as the location server took it.
  const auto requests = unknown.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header, (Bytes{100, 0, 20, 0, 0, 1}));
  EXPECT_EQ(requests[0].body, "astrid@unknown.test\n");

  // The other lookup kinds and the single-read variants.
  std::string server = Dnsmasq_Host();
  EXPECT_EQ(LocateUserKind2("astrid@both.test", server).value_or(""), "10.20.30.40");
  EXPECT_EQ(found.Requests().back().header[5], 2);
  EXPECT_EQ(LocateUserOnce("astrid@both.test", server).value_or(""), "10.20.30.40");
  EXPECT_EQ(LocateUserKind2Once("astrid@unknown.test", server).value_or(""), "0.0.0.0");
  EXPECT_EQ(g_UlsResultCode, kUlsSuccess) << "only \"@\" is the single kind-2 not-found";
}

TEST_F(UserLocationServers, SignedRequests) {
  uls_test::TestLocationServer accepted, status12, status10, status3;
  std::array<std::uint8_t, 32> greeting{};
  // The greeting runs "abcde", a zero, then further bytes from 'g' on. Those behind the zero are
  // there to show that they don't enter the signature.
  for (std::size_t i = 0; i < greeting.size(); ++i) greeting[i] = static_cast<std::uint8_t>(0x61 + i);
  greeting[5] = 0;  // the signed text stops here
  accepted.SetGreeting(greeting);
  ASSERT_TRUE(accepted.Start(1, ""));
  ASSERT_TRUE(status12.Start(12, ""));
  ASSERT_TRUE(status10.Start(10, ""));
  ASSERT_TRUE(status3.Start(3, ""));
  auto lx = [](const char* domain, const uls_test::TestLocationServer& s) {
    return std::string("--txt-record=") + domain + ",LX 1 0 " + std::to_string(s.Port()) +
           " 127.0.0.1";
  };
  uls_test::Dnsmasq dns;
  ASSERT_TRUE(dns.Start({lx("signed.test", accepted), lx("s12.test", status12),
                         lx("s10.test", status10), lx("s3.test", status3)}));
  SetNameServerPort(dns.Port());

  // A password whose digest has a zero byte before its end, to see the cut.
  const std::string address = "astrid@signed.test";
  std::string password;
  std::uint8_t raw[16] = {};
  const std::string text = address + "abcde";  // the address and the greeting to its zero
  // Tries "pw0", "pw1" and so on until a digest has a zero among its first 15 bytes. About one
  // digest in 17 has one, so the loop ends early. A zero in the last byte alone wouldn't do,
  // because cutting there changes nothing.
  for (int i = 0; i < 100000; ++i) {
    password = "pw" + std::to_string(i);
    HmacMd5(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
            reinterpret_cast<const std::uint8_t*>(password.data()), password.size(), raw);
    if (std::memchr(raw, 0, 15) != nullptr) break;
  }
  ASSERT_NE(std::memchr(raw, 0, 15), nullptr);
  std::array<std::uint8_t, 16> expected{};
  // Copies the digest up to its first zero; the rest of the array stays zero from its
  // initialisation. This is the form the signed request has to carry.
  for (std::size_t i = 0; i < 16 && raw[i] != 0; ++i) expected[i] = raw[i];
  EXPECT_EQ(SignedRequestDigest(address, password, greeting, "10.1.2.3"), expected);

  std::string server = Dnsmasq_Host();
  EXPECT_EQ(SendSignedRequestKind3(address, password, "10.1.2.3", server), 1);
  EXPECT_EQ(g_UlsResultCode, kUlsSuccess);
  auto requests = accepted.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string lines = address + "\n10.1.2.3\n";
  // The length covers the two lines, the 16 digest bytes and a closing zero. Here the lines take
  // 19 + 9 = 28 bytes, so the length is 45 and fits in the low byte.
  EXPECT_EQ(requests[0].header,
            (Bytes{100, 0, static_cast<std::uint8_t>(lines.size() + 17), 0, 0, 3}));
  std::string body = lines;
  // Appended with an explicit count of 16, since the digest holds zeros that would end a C string
  // early.
  body.append(reinterpret_cast<const char*>(expected.data()), 16);
  body += '\0';
  EXPECT_EQ(requests[0].body, body);

  // The single-read variant: the digest up to its zero byte and a line feed.
  EXPECT_EQ(SendSignedRequestKind4Once(address, password, "10.1.2.3", server), 1);
  requests = accepted.Requests();
  ASSERT_EQ(requests.size(), 2u);
  std::string once = lines;
  // Here the digest isn't padded, so the body's length depends on where the first zero falls, and
  // the header has to give that shorter length.
  for (std::uint8_t b : expected) {
    if (b == 0) break;
    once += static_cast<char>(b);
  }
  once += '\n';
  EXPECT_EQ(requests[1].header[5], 4);
  EXPECT_EQ(requests[1].body, once);
  EXPECT_EQ(static_cast<std::size_t>(requests[1].header[1] << 8 | requests[1].header[2]), once.size());

  // Clearing sends "0.0.0.0".
  EXPECT_EQ(ClearSignedAddress(address, password, server), 1);
  const std::string cleared = address + "\n0.0.0.0\n";
  // Only the two text lines are compared; the digest that follows them is left out of the
  // comparison.
  EXPECT_EQ(accepted.Requests().back().body.substr(0, cleared.size()), cleared);

  // The answer is 1 when the server accepts, -1 when a server was reached and declined, and 0 when
  // the call ended before that, for want of a record or of a valid address. Status 12 has its own
  // code here, whereas the lookups above report it as kUlsRefused.
  const struct {
    const char* address;
    int answer;
    std::uint8_t code;
  } cases[] = {
      {"astrid@s12.test", -1, kUlsStatus12},
      {"astrid@s10.test", -1, kUlsStatus10},
      {"astrid@s3.test", -1, kUlsRefused},
      {"astrid@nobody.test", 0, kUlsNotFound},
      {"astrid", 0, kUlsBadAddress},
  };
  for (const auto& c : cases) {
    std::string ns = Dnsmasq_Host();
    EXPECT_EQ(SendSignedRequestKind4(c.address, "secret", "10.1.2.3", ns), c.answer) << c.address;
    EXPECT_EQ(g_UlsResultCode, c.code) << c.address;
  }
}

// The DNS part answers at once, so the time measured is the wait for the location server. The
// lower bound shows that the client did wait and didn't fail for another reason; the upper one
// shows that it waited only once.
TEST_F(UserLocationServers, ASilentLocationServerGivesUpWithinTheTimeOut) {
  uls_test::TestLocationServer silent;
  ASSERT_TRUE(silent.Start(1, "", true));
  uls_test::Dnsmasq dns;
  ASSERT_TRUE(dns.Start({"--txt-record=silent.test,LX 1 0 " + std::to_string(silent.Port()) +
                         " 127.0.0.1"}));
  SetNameServerPort(dns.Port());
  std::string server = Dnsmasq_Host();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LocateUserIp("astrid@silent.test", server));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(g_UlsResultCode, kUlsNetworkFailure);
  EXPECT_GE(took, std::chrono::milliseconds(kUlsTimeoutMs - 500));
  EXPECT_LT(took, std::chrono::milliseconds(kUlsTimeoutMs + 2000));
}

// A name server that takes the connection and never answers.
TEST(UserLocationTimeOut, ASilentNameServerGivesUpWithinTheTimeOut) {
  // A silent location server serves as the name server, as only an open connection without an
  // answer is needed. That does without dnsmasq, and so without the fixture.
  uls_test::TestLocationServer silent;
  ASSERT_TRUE(silent.Start(1, "", true));
  SetNameServerPort(silent.Port());
  std::string server = "127.0.0.1";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LocateUserIp("astrid@silent.test", server));
  const auto took = std::chrono::steady_clock::now() - start;
  // Reset by hand because there is no TearDown here, and before the checks, so that it doesn't
  // depend on their outcome.
  SetNameServerPort(53);
  EXPECT_EQ(g_UlsResultCode, kUlsNetworkFailure);
  EXPECT_TRUE(server.empty()) << "cleared when the exchange failed";
  EXPECT_GE(took, std::chrono::milliseconds(kUlsTimeoutMs - 500));
  EXPECT_LT(took, std::chrono::milliseconds(kUlsTimeoutMs + 2000));
}

// Referrals from one NSD to another, both on one port: 127.0.0.2 serves "test" and hands
// "ref.test" to 127.0.0.3, "loop.test" to itself and "pingpong.test" to 127.0.0.3, which
// hands it back.
TEST(UserLocationReferrals, FollowedBetweenTwoNsdServers) {
  if (uls_test::NsdGroup::Program().empty())
    GTEST_SKIP() << "nsd is not installed (Debian package nsd)";
  uls_test::TestLocationServer found;
  ASSERT_TRUE(found.Start(1, "10.9.8.7"));
  // The servers are named by their addresses, as in "127.0.0.2.", so a referral can be followed
  // without first looking up the name of the next server.
  const std::string soa = "@ IN SOA 127.0.0.2. admin.test. 1 3600 600 86400 60\n";
  const std::string first =
      "$ORIGIN test.\n" + soa + "@ IN NS 127.0.0.2.\nref IN NS 127.0.0.3.\n"
      "loop IN NS 127.0.0.2.\npingpong IN NS 127.0.0.3.\n";
  // The second server also holds "test", so that it can answer for "pingpong.test" with a referral
  // back to the first. Neither server ever gives a final answer for that name.
  const std::string second =
      "$ORIGIN test.\n@ IN SOA 127.0.0.3. admin.test. 1 3600 600 86400 60\n"
      "@ IN NS 127.0.0.3.\npingpong IN NS 127.0.0.2.\n";
  const std::string ref = "$ORIGIN ref.test.\n@ IN SOA 127.0.0.3. admin.ref.test. 1 3600 600 86400 60\n"
                          "@ IN NS 127.0.0.3.\n@ IN TXT \"LX 5 0 " +
                          std::to_string(found.Port()) + " 127.0.0.1\"\n";
  uls_test::NsdGroup nsd;
  ASSERT_TRUE(nsd.Start({{"127.0.0.2", {{"test", first}}},
                         {"127.0.0.3", {{"test", second}, {"ref.test", ref}}}}));
  // One port is used for whichever name server is asked, which is why both NSD servers must share
  // it. The ASSERTs all come before this line, so no early return can skip the reset at the end.
  SetNameServerPort(nsd.Port());

  std::string server = "127.0.0.2";
  EXPECT_EQ(LocateUserIp("astrid@ref.test", server).value_or("(none)"), "10.9.8.7");
  EXPECT_EQ(g_UlsResultCode, kUlsSuccess);
  EXPECT_EQ(server, "127.0.0.3") << "the buffer follows the referral";

  const struct {
    const char* address;
    std::uint8_t code;
  } cases[] = {
      {"astrid@loop.test", kUlsNotFound},       // referred back to the server asked
      {"astrid@nobody.test", kUlsNotFound},     // NXDOMAIN
      {"astrid@pingpong.test", kUlsDnsFailure}, // 15 referrals without an answer
  };
  for (const auto& c : cases) {
    std::string ns = "127.0.0.2";
    g_UlsResultCode = 0;
    EXPECT_FALSE(LocateUserIp(c.address, ns)) << c.address;
    EXPECT_EQ(static_cast<int>(g_UlsResultCode), c.code) << c.address;
  }
  SetNameServerPort(53);
  // Only "ref.test" led to the location server; the three failing cases ended in DNS.
  EXPECT_EQ(found.Requests().size(), 1u);
}

}  // namespace
