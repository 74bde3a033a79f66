/*
 * Finds the location server of a user@domain address through DNS over TCP, then asks it about the
 * user or sends it a signed request over a second TCP connection. The address is lower-cased and
 * checked, looked up first as "LX " text records and, when those are not found, as SRV records,
 * following referrals between name servers. The chosen entry gives host and port; that server
 * speaks first, and its greeting enters the digest of a signed request. Functions return the
 * result, while the reason stays in g_UlsResultCode, which FindLocationServer also reads to choose
 * its next step. The caller's nameServer text is both input and output.
 */
#include "net/user_location.h"

#include <md5.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <new>

#include "core/error.h"
#include "core/text_database.h"
#include "platform/random.h"
#include "platform/socket.h"

// One value for the whole process, overwritten as the steps go. It is not reset when a call
// begins: BuildDnsQuery, for one, writes it only on failure, so read it after a function has
// reported its outcome.
std::uint8_t g_UlsResultCode = kUlsSuccess;

namespace {

// Used for every DNS query, also those to servers named by a referral, since a referral gives an
// address but no port.
std::uint16_t g_nameServerPort = 53;

// The module's own generator for the DNS ids and RandomBelow: never the game's.
platform::LcgRandom& Generator() {
  // Seeded once, at the first use. Seeding for each query would give all queries within one second
  // the same id.
  static platform::LcgRandom random(static_cast<std::uint32_t>(std::time(nullptr)));
  return random;
}

// Only stores the code, so the success paths call it with kUlsSuccess too.
void Fail(std::uint8_t code) { g_UlsResultCode = code; }

// What another machine sent that the lookup refuses: a line in the log, a few a second.
enum Fault { kFaultResponse = 1, kFaultId, kFaultBody };
void Refuse(Fault fault, std::uint8_t code, const char* what) {
  // Static so that the limiter remembers earlier lines; a local one would start afresh at each
  // call.
  static CRateLimitedLog log;
  log.Log(fault, "User location: %s\n", what);
  g_UlsResultCode = code;
}

bool IsDomainCharacter(char c) {
  // Plain ASCII ranges keep the answer independent of the locale and of the sign of char.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '-' || c == '.';
}

bool DigitsAndDots(const std::string& text) {
  // Only a test of shape, and true for an empty text as well; CanonicalIpv4 does the real parsing
  // later.
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A deadline for one exchange: what is left of it, at least 0.
class Deadline {
 public:
  // The steady clock does not jump when the system time is set. One Deadline serves the connect,
  // the send and the receives, so they share a budget: with 5000 ms, a connect that took 1200
  // leaves 3800 for the rest.
  explicit Deadline(int ms) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
  int Left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end_ - std::chrono::steady_clock::now());
    // The difference turns negative once the end has passed, hence the floor at 0. The cast drops
    // fractions, so less than a millisecond left also counts as 0.
    return static_cast<int>(std::max<long long>(0, left.count()));
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

// The IPv4 literal as the canonical dotted text, empty when it is none.
std::string CanonicalIpv4(const std::string& text) {
  // Port 0 is a filler, as only the text is wanted. Parsing and printing gives one spelling, which
  // FollowReferrals needs when it compares two servers as strings.
  const platform::SocketAddress a = platform::SocketAddress::FromNumeric(text, 0);
  if (!a.IsValid() || a.IsIpv6()) return {};
  return a.HostText();
}

// The first IPv4 address of a host name, as dotted text; empty when it has none.
std::string ResolveIpv4(const std::string& host) {
  for (const platform::SocketAddress& a : platform::ResolveHost(host, 0))
    if (!a.IsIpv6()) return a.HostText();
  return {};
}

// Reads of a response, each checked against its end.
class ResponseReader {
 public:
  // Keeps a view and no copy, so the response must outlive the reader.
  explicit ResponseReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Size() const { return bytes_.size(); }
  bool Has(std::size_t at, std::size_t count) const {
    // Written as a subtraction because at + count could wrap around; the first test keeps the
    // subtraction itself from wrapping. With 20 bytes, at 12 and count 10, only 8 are left and the
    // answer is false.
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  // Byte and U16 do not check the position themselves: call Has first.
  std::uint8_t Byte(std::size_t at) const { return bytes_[at]; }
  std::uint16_t U16(std::size_t at) const {
    // High byte first, as DNS sends numbers: 0x01 0x2C gives 300.
    return static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
  }

  // The end of the name at `at` (after its zero byte or its first pointer), without
  // following pointers. False when it runs past the end or holds a reserved label length.
  bool SkipName(std::size_t at, std::size_t& end) const {
    for (;;) {
      if (!Has(at, 1)) return false;
      const std::uint8_t length = bytes_[at];
      if (length == 0) {
        // A name of 3, "www", 0 at position 12 moves to 16 and ends at 17.
        end = at + 1;
        return true;
      }
      // Both top bits set mark a two-byte pointer, which is the last part of a name, so the record
      // goes on right behind it.
      if (length >= 192) {
        if (!Has(at, 2)) return false;
        end = at + 2;
        return true;
      }
      if (length >= 64) return false;
      // The position only grows here, so the loop ends without a hop count, unlike ReadName.
      at += 1 + length;
    }
  }

  // The name at `at`, labels joined by '.': at most 16 pointer hops, 255 bytes, labels
  // below 64 bytes.
  bool ReadName(std::size_t at, std::string& name) const {
    name.clear();
    int hops = 0;
    std::size_t encoded = 1;  // the final zero byte
    for (;;) {
      if (!Has(at, 1)) return false;
      const std::uint8_t length = bytes_[at];
      if (length == 0) return true;
      if (length >= 192) {
        // A pointer may lead back to itself or to an earlier one; without the hop limit such a
        // response would loop forever.
        if (!Has(at, 2) || ++hops > 16) return false;
        // The lower 14 bits are an offset from the start of the response: 0xC0 0x0C gives 12. The
        // next turn checks that it lies inside.
        at = static_cast<std::size_t>((length & 0x3F) << 8 | bytes_[at + 1]);
        continue;
      }
      if (length >= 64 || !Has(at + 1, length)) return false;
      encoded += 1 + length;
      // The total runs on across pointers, so they cannot stretch a name beyond the limit. 255
      // encoded bytes make at most 253 characters of text, as the first length byte and the final
      // zero leave no dot.
      if (encoded > 255) return false;
      if (!name.empty()) name += '.';
      name.append(reinterpret_cast<const char*>(&bytes_[at + 1]), length);
      at += 1 + length;
    }
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Cut at the first zero byte, as the text is used.
void CutAtZero(std::string& text) {
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
}

// The types whose data starts with a name (RFC 1035 and SRV): a bad name there is a bad
// response. Other types' data is no name; a target that does not decode stays empty.
bool DataIsName(std::uint8_t type) {
  switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 12: case 14:
      return true;
    default:
      return false;
  }
}

// The entry of the record whose data lies at [data, data + length).
bool BuildEntry(const ResponseReader& r, std::uint8_t type, std::size_t data, std::size_t length,
                DnsEntry& entry) {
  // The caller has checked that the data lies inside the response, so the Byte reads here need
  // only be held against length. ReadName checks against the whole response instead, because a
  // compressed name may continue elsewhere in it.
  entry = {};
  entry.type = type;
  if (type == kDnsSrv) {
    if (length < 6) return false;
    // Priority, weight and port, two bytes each with the high byte first. ParseLxText packs its
    // numbers the same way, so ChooseLocationEntry can treat both kinds of entry alike.
    for (std::size_t i = 0; i < 6; ++i) entry.fields[i] = r.Byte(data + i);
  } else {
    // For MX these two bytes are the preference; other types just keep their first bytes, or fewer
    // when the data is shorter.
    for (std::size_t i = 0; i < 2 && i < length; ++i) entry.fields[i] = r.Byte(data + i);
  }
  switch (type) {
    case kDnsA:
      if (length < 4) return false;
      entry.target = std::to_string(r.Byte(data)) + "." + std::to_string(r.Byte(data + 1)) + "." +
                     std::to_string(r.Byte(data + 2)) + "." + std::to_string(r.Byte(data + 3));
      break;
    case kDnsMx:
      if (length < 2 || !r.ReadName(data + 2, entry.target)) return false;
      break;
    case kDnsSrv:
      if (!r.ReadName(data + 6, entry.target)) return false;
      break;
    case kDnsTxt:
      if (length > 0) {
        const std::size_t count = r.Byte(data);
        // The count byte itself takes one byte of the data: with length 12 a count of 11 fits and
        // 12 is refused. Only the first string of the record is read.
        if (count + 1 > length) return false;
        for (std::size_t i = 0; i < count; ++i) entry.target += static_cast<char>(r.Byte(data + 1 + i));
        if (!entry.target.empty() && entry.target.back() == '.') entry.target.pop_back();
      }
      break;
    default:
      if (!r.ReadName(data, entry.target)) {
        // A failed ReadName may leave the labels it had already read, so the target is cleared
        // before the entry is kept.
        if (DataIsName(type)) return false;
        entry.target.clear();
      }
      break;
  }
  CutAtZero(entry.target);
  // Tested after the cut, since a zero byte and what follows it would make an address look like a
  // host name.
  entry.ipv4Literal = DigitsAndDots(entry.target);
  return true;
}

// The kinds of lookup that follow referrals.
enum class Lookup { kSrv, kLxText, kText };

std::optional<DnsRecordList> FollowReferrals(std::string& address, std::string& nameServer,
                                             Lookup kind) {
  const int type = kind == Lookup::kSrv ? kDnsSrv : kDnsTxt;
  for (int round = 0; round < kUlsMaxRounds; ++round) {
    // Each round is a new query with its own id, which SendDnsQuery expects back in the response.
    const std::uint16_t id = static_cast<std::uint16_t>(Generator().Next());
    const std::vector<std::uint8_t> query = BuildDnsQuery(address, type, id);
    // The address is at fault here and BuildDnsQuery has set the code, so the name server is left
    // as it is.
    if (query.empty()) return std::nullopt;
    std::vector<std::uint8_t> response;
    std::optional<DnsRecordList> list;
    if (!SendDnsQuery(nameServer, query, response) || !(list = ParseDnsResponse(response))) {
      // Empty tells the caller that this server gave nothing usable; the failing call has already
      // set the code. An error code in the response lands here too, also the one for an unknown
      // name.
      nameServer.clear();
      return std::nullopt;
    }
    if (list->answers) {
      if (kind == Lookup::kLxText) {
        std::vector<DnsEntry> kept;
        for (const DnsEntry& e : list->entries) {
          DnsEntry lx;
          // A domain may hold text records for other uses, so those not in the LX form are
          // dropped. When none is left the result is kUlsNotFound, which lets FindLocationServer
          // go on to SRV.
          if (e.type == kDnsTxt && ParseLxText(e.target, lx)) kept.push_back(std::move(lx));
        }
        list->entries = std::move(kept);
        Fail(list->entries.empty() ? kUlsNotFound : kUlsSuccess);
      } else {
        Fail(kUlsSuccess);
      }
      list->code = g_UlsResultCode;
      if (g_UlsResultCode != kUlsSuccess) return std::nullopt;
      return list;
    }
    // A referral: the first record names the next server.
    const DnsEntry& first = list->entries.front();
    const std::string next =
        first.ipv4Literal ? CanonicalIpv4(first.target) : ResolveIpv4(first.target);
    if (next.empty()) {
      nameServer.clear();
      Fail(kUlsDnsFailure);
      return std::nullopt;
    }
    // A server that refers to itself would be asked the same again until the rounds ran out. The
    // code is kUlsNotFound rather than a failure, so the SRV lookup still gets its turn.
    if (next == nameServer) {
      Fail(kUlsNotFound);
      return std::nullopt;
    }
    nameServer = next;
  }
  // The rounds are used up while servers still refer onwards. This code keeps FindLocationServer
  // from trying SRV.
  Fail(kUlsDnsFailure);
  return std::nullopt;
}

// The server's address to connect to; nullopt with the code set when it has none.
std::optional<platform::SocketAddress> AddressOf(const LocationServer& server) {
  std::string host;
  // Kind 0 is a host name and 1 an IPv4 literal, as FindLocationServer sets them.
  if (server.kind == 0) {
    host = ResolveIpv4(server.host);
  } else if (server.kind == 1) {
    host = CanonicalIpv4(server.host);
  } else {
    Fail(kUlsBadKind);
    return std::nullopt;
  }
  if (host.empty()) {
    Fail(kUlsDnsFailure);
    return std::nullopt;
  }
  return platform::SocketAddress::FromNumeric(host, server.port);
}

// Receives `size` bytes into the buffer: all of them, or (single) what one receive gives,
// the rest left zero. False on failure or time-out.
bool ReceiveBlock(platform::Socket& socket, std::uint8_t* buffer, std::size_t size, bool single,
                  const Deadline& deadline) {
  // A single receive may bring less than size, and callers read fixed positions afterwards. If
  // only 4 bytes of a 6-byte header come, header[5] is 0, which is not the accepting status 1.
  std::memset(buffer, 0, size);
  if (single) {
    std::size_t got = 0;
    return socket.Receive(buffer, size, got, deadline.Left()) == platform::SocketStatus::kOk &&
           got > 0;
  }
  return socket.ReceiveExact(buffer, size, deadline.Left()) == platform::SocketStatus::kOk;
}

// The request header and body.
std::vector<std::uint8_t> Request(int kind, const std::string& body) {
  // Six bytes: version, body length with the high byte first, two zeros, kind. A body of 300 bytes
  // gives the length bytes 1 and 44. The answers carry their length in the same place and their
  // status in the last byte.
  std::vector<std::uint8_t> bytes = {kUlsVersion, static_cast<std::uint8_t>(body.size() >> 8),
                                     static_cast<std::uint8_t>(body.size()), 0, 0,
                                     static_cast<std::uint8_t>(kind)};
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// The address as the requests carry it: at most 128 characters.
std::string AddressLine(const std::string& address) { return address.substr(0, kUlsAddressLimit); }

std::uint8_t StatusCode(std::uint8_t status, bool signedRequest) {
  // Called for a status other than 1. Status 12 has its own code only for signed requests; a plain
  // one reports it as kUlsRefused, like any other value.
  if (status == 10) return kUlsStatus10;
  if (status == 12 && signedRequest) return kUlsStatus12;
  return kUlsRefused;
}

// Runs the request; memory that runs out ends it with 104.
template <class Answer, class Request>
Answer OutOfMemoryGuard(Answer failed, Request request) {
  // Only bad_alloc becomes a code; other exceptions pass through. The caller's nameServer may
  // already have changed by then.
  try {
    return request();
  } catch (const std::bad_alloc&) {
    Fail(kUlsNoMemory);
    return failed;
  }
}

// The location server of the address (checked and lower-cased), or nullopt with the code.
std::optional<LocationServer> ServerOf(std::string& address, std::string& nameServer) {
  if (ParseUserAddress(address) != 0) {
    Fail(kUlsBadAddress);
    return std::nullopt;
  }
  return FindLocationServer(address, nameServer);
}

}  // namespace

int ParseUserAddress(std::string& address) {
  // Lower-cases the whole text before any check, so the caller's string is changed even when the
  // result is -1.
  for (char& c : address)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::size_t at = address.find('@');
  if (at == std::string::npos) return -1;
  // Split at the first '@'; a second one falls into the domain and fails the character test. What
  // stands before the '@' is not checked.
  const std::string domain = address.substr(at + 1);
  if (domain.find('.') == std::string::npos) return -1;
  if (!std::all_of(domain.begin(), domain.end(), IsDomainCharacter)) return -1;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = domain.find('.', start);
    const std::size_t end = dot == std::string::npos ? domain.size() : dot;
    // Each label needs 1 to 63 characters. In "a..b" the second label starts at 2 and ends at 2,
    // so it is refused; a dot at the end fails the same way.
    if (end == start || end - start >= 64) return -1;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return 0;
}

std::vector<std::uint8_t> BuildDnsQuery(std::string& name, int type, std::uint16_t id) {
  std::string qname;
  switch (type) {
    case kDnsNs:
      // Taken as given, without the address check, which is why the loop below tests label lengths
      // itself and skips empty ones.
      qname = name;
      break;
    case kDnsMx:
    case kDnsTxt:
    case kDnsSrv:
      if (ParseUserAddress(name) != 0) {
        Fail(kUlsBadAddress);
        return {};
      }
      qname = (type == kDnsSrv ? "uls.tcp." : "") + name.substr(name.find('@') + 1);
      break;
    default:
      Fail(kUlsBadKind);
      return {};
  }
  std::vector<std::uint8_t> encoded;
  std::size_t start = 0;
  // The last label sets start to size + 1, which ends the loop. After a final dot start equals
  // size, giving one more empty label that adds nothing.
  while (start <= qname.size()) {
    std::size_t dot = qname.find('.', start);
    if (dot == std::string::npos) dot = qname.size();
    const std::size_t length = dot - start;
    if (length > 0) {
      if (length >= 64) {
        Fail(kUlsBadAddress);
        return {};
      }
      encoded.push_back(static_cast<std::uint8_t>(length));
      encoded.insert(encoded.end(), qname.begin() + static_cast<std::ptrdiff_t>(start),
                     qname.begin() + static_cast<std::ptrdiff_t>(dot));
    }
    start = dot + 1;
  }
  encoded.push_back(0);
  if (encoded.size() > 255) {
    Fail(kUlsBadAddress);
    return {};
  }
  // What follows the two-byte length that DNS over TCP puts first: header, name, then type and
  // class. A name of 21 bytes gives 37, and the whole query is 39 bytes.
  const std::size_t rest = 12 + encoded.size() + 4;
  // The id comes right after the length, at positions 2 and 3, where SendDnsQuery looks for it.
  // The flags 0x01 0x00 ask for recursion, and the counts say one question and no records.
  std::vector<std::uint8_t> query = {static_cast<std::uint8_t>(rest >> 8),
                                     static_cast<std::uint8_t>(rest),
                                     static_cast<std::uint8_t>(id >> 8),
                                     static_cast<std::uint8_t>(id),
                                     0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
  query.insert(query.end(), encoded.begin(), encoded.end());
  query.insert(query.end(), {0, static_cast<std::uint8_t>(type), 0x00, 0x01});
  return query;
}

void SetNameServerPort(std::uint16_t port) { g_nameServerPort = port; }
std::uint16_t NameServerPort() { return g_nameServerPort; }

bool SendDnsQuery(const std::string& nameServer, std::span<const std::uint8_t> query,
                  std::vector<std::uint8_t>& response) {
  response.clear();
  // Positions 2 and 3 are read below to compare the ids.
  if (query.size() < 4) {
    Fail(kUlsBadKind);
    return false;
  }
  // Only an IPv4 literal is accepted here; FollowReferrals resolves the name of a referred server
  // beforehand.
  const std::string host = CanonicalIpv4(nameServer);
  if (host.empty()) {
    Fail(kUlsDnsFailure);
    return false;
  }
  const Deadline deadline(kUlsTimeoutMs);
  platform::Socket socket = platform::Socket::ConnectTcp(
      platform::SocketAddress::FromNumeric(host, g_nameServerPort), deadline.Left());
  if (!socket || socket.SendAll(query.data(), query.size(), deadline.Left()) != platform::SocketStatus::kOk) {
    Fail(kUlsNetworkFailure);
    return false;
  }
  std::uint8_t prefix[2];
  if (socket.ReceiveExact(prefix, 2, deadline.Left()) != platform::SocketStatus::kOk) {
    Fail(kUlsNetworkFailure);
    return false;
  }
  // Two bytes limit the size to 65535. A length of 0 is no receive error, but fails the id check
  // below.
  response.resize(static_cast<std::size_t>(prefix[0] << 8 | prefix[1]));
  if (!response.empty() &&
      socket.ReceiveExact(response.data(), response.size(), deadline.Left()) != platform::SocketStatus::kOk) {
    response.clear();
    Fail(kUlsNetworkFailure);
    return false;
  }
  socket.Close();
  // The length prefix has been taken off the response but not off the query, so the same id sits
  // at 0 and 1 in one and at 2 and 3 in the other.
  if (response.size() < 2 || response[0] != query[2] || response[1] != query[3]) {
    response.clear();
    Refuse(kFaultId, kUlsDnsFailure, "a DNS response to another query");
    return false;
  }
  return true;
}

std::optional<DnsRecordList> ParseDnsResponse(std::span<const std::uint8_t> response) {
  const ResponseReader r(response);
  // Only the flags are needed at first, so an error response without its counts still reports its
  // own code.
  if (!r.Has(0, 4)) {
    Refuse(kFaultResponse, kUlsDnsFailure, "a DNS response too short for its flags");
    return std::nullopt;
  }
  const int rcode = r.Byte(3) & 0x0F;
  if (rcode != 0) {
    // 3 means that the name does not exist. That is an answer rather than a failure, and it lets
    // FindLocationServer try SRV next.
    Fail(rcode == 3 ? kUlsNotFound : kUlsDnsFailure);
    return std::nullopt;
  }
  if (!r.Has(0, 12)) {
    Refuse(kFaultResponse, kUlsDnsFailure, "a DNS response too short for its counts");
    return std::nullopt;
  }
  const std::uint16_t questions = r.U16(4);
  const std::uint16_t counts[3] = {r.U16(6), r.U16(8), r.U16(10)};
  std::size_t at = 12;
  for (std::uint16_t q = 0; q < questions; ++q) {
    std::size_t end = 0;
    if (!r.SkipName(at, end) || !r.Has(end, 4)) {
      // Questions are stepped over, not compared with the query; the four bytes behind each name
      // are its type and class.
      Refuse(kFaultResponse, kUlsDnsFailure, "a DNS response with a broken question");
      return std::nullopt;
    }
    at = end + 4;
  }
  DnsRecordList sections[3];
  // Answers, authority and additional records, numbered 2 to 4. All three are read before one is
  // chosen, so a broken record in the last section refuses the whole response.
  for (int s = 0; s < 3; ++s) {
    sections[s].answers = s == 0;
    sections[s].section = static_cast<std::uint8_t>(2 + s);
    for (std::uint16_t i = 0; i < counts[s]; ++i) {
      std::size_t end = 0;
      // The ten bytes behind the name are type, class, time to live and data length; the class and
      // the time are not looked at.
      if (!r.SkipName(at, end) || !r.Has(end, 10)) {
        Refuse(kFaultResponse, kUlsDnsFailure, "a DNS record cut short");
        return std::nullopt;
      }
      const std::uint16_t type = r.U16(end);
      const std::size_t length = r.U16(end + 8);
      if (!r.Has(end + 10, length)) {
        Refuse(kFaultResponse, kUlsDnsFailure, "a DNS record longer than the response");
        return std::nullopt;
      }
      DnsEntry entry;
      if (!BuildEntry(r, static_cast<std::uint8_t>(type), end + 10, length, entry)) {
        Refuse(kFaultResponse, kUlsDnsFailure, "a DNS record with malformed data");
        return std::nullopt;
      }
      sections[s].entries.push_back(std::move(entry));
      // Moves on by the stated length, whatever BuildEntry read of the data.
      at = end + 10 + length;
    }
  }
  // The first section with entries wins. Without answers, the authority or else the additional
  // records come back with answers false, which FollowReferrals takes as a referral.
  for (DnsRecordList& list : sections)
    if (!list.entries.empty()) return std::move(list);
  // Neither answers nor a server to ask: the name has no such record.
  Fail(kUlsNotFound);
  return std::nullopt;
}

bool ParseLxText(const std::string& text, DnsEntry& entry) {
  // The form is "LX priority weight port target". "LX 10 5 1234 host.example" gives the fields 0,
  // 10, 0, 5, 4, 210 (4 * 256 + 210 = 1234). Text after the target is ignored, and entry stays
  // untouched when the result is false.
  if (text.rfind("LX ", 0) != 0) return false;
  const std::string rest = text.substr(3);
  if (rest.size() >= 256) return false;
  // Through unsigned char, so that bytes above 127 are not negative and do not count as
  // separators.
  auto separator = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t at = 0;
  auto skip = [&] {
    const std::size_t from = at;
    while (at < rest.size() && separator(rest[at])) ++at;
    // Tells whether it moved, as the numbers must have something between them.
    return at > from;
  };
  auto number = [&](std::size_t maxDigits, unsigned limit, unsigned& value) {
    const std::size_t from = at;
    value = 0;
    while (at < rest.size() && rest[at] >= '0' && rest[at] <= '9') {
      value = value * 10 + static_cast<unsigned>(rest[at] - '0');
      ++at;
      // Stops at the first digit too many, so value stays below ten million and cannot overflow.
      if (at - from > maxDigits) return false;
    }
    // The limit itself is refused: a port may be 65534 but not 65535.
    return at > from && value < limit;
  };
  unsigned priority = 0, weight = 0, port = 0;
  skip();
  if (!number(3, 1000, priority) || !skip() || !number(6, 65535, weight) || !skip() ||
      !number(6, 65535, port) || !skip())
    return false;
  std::size_t end = at;
  while (end < rest.size() && !separator(rest[end])) ++end;
  if (end == at) return false;
  entry = {};
  entry.type = kDnsTxt;
  entry.fields = {static_cast<std::uint8_t>(priority >> 8), static_cast<std::uint8_t>(priority),
                  static_cast<std::uint8_t>(weight >> 8),   static_cast<std::uint8_t>(weight),
                  static_cast<std::uint8_t>(port >> 8),     static_cast<std::uint8_t>(port)};
  entry.target = rest.substr(at, end - at);
  entry.ipv4Literal = DigitsAndDots(entry.target);
  return true;
}

std::optional<DnsRecordList> LookupSrv(std::string& address, std::string& nameServer) {
  return FollowReferrals(address, nameServer, Lookup::kSrv);
}

std::optional<DnsRecordList> LookupLxText(std::string& address, std::string& nameServer) {
  return FollowReferrals(address, nameServer, Lookup::kLxText);
}

std::optional<DnsRecordList> LookupText(std::string& address, std::string& nameServer) {
  return FollowReferrals(address, nameServer, Lookup::kText);
}

const DnsEntry* ChooseLocationEntry(const std::vector<DnsEntry>& entries) {
  const DnsEntry* chosen = nullptr;
  for (const DnsEntry& e : entries)
    if (chosen == nullptr || e.Priority() <= chosen->Priority()) chosen = &e;
  return chosen;
}

std::optional<LocationServer> FindLocationServer(std::string& address, std::string& nameServer) {
  // The LX lookup may clear the name server or move it along referrals; the SRV lookup must start
  // from the one the caller gave.
  const std::string asked = nameServer;
  std::optional<DnsRecordList> list = LookupLxText(address, nameServer);
  if (!list) {
    // Only "not found" leads on to SRV; a bad address or a failing server ends the search here.
    if (g_UlsResultCode != kUlsNotFound) return std::nullopt;
    nameServer = asked;
    list = LookupSrv(address, nameServer);
  }
  if (!list || g_UlsResultCode != kUlsSuccess) return std::nullopt;
  const DnsEntry* chosen = ChooseLocationEntry(list->entries);
  if (chosen == nullptr) {
    Fail(kUlsNotFound);
    return std::nullopt;
  }
  return LocationServer{static_cast<std::uint8_t>(chosen->ipv4Literal ? 1 : 0), chosen->Port(),
                        chosen->target};
}

std::optional<std::string> AskLocationServer(const LocationServer& server,
                                             const std::string& address, int kind, bool single) {
  const std::optional<platform::SocketAddress> remote = AddressOf(server);
  if (!remote) return std::nullopt;
  const Deadline deadline(kUlsTimeoutMs);
  platform::Socket socket = platform::Socket::ConnectTcp(*remote, deadline.Left());
  std::uint8_t greeting[kUlsGreetingSize];
  // The server speaks first. A plain request does not use the greeting, but it must be taken off
  // the stream, or its bytes would be read as the answer's header.
  if (!socket || !ReceiveBlock(socket, greeting, sizeof greeting, single, deadline)) {
    Fail(kUlsNetworkFailure);
    return std::nullopt;
  }
  const std::vector<std::uint8_t> request = Request(kind, AddressLine(address) + "\n");
  std::uint8_t header[6];
  if (socket.SendAll(request.data(), request.size(), deadline.Left()) != platform::SocketStatus::kOk ||
      !ReceiveBlock(socket, header, sizeof header, single, deadline)) {
    Fail(kUlsNetworkFailure);
    return std::nullopt;
  }
  if (header[5] != 1) {
    Fail(StatusCode(header[5], false));
    return std::nullopt;
  }
  const std::size_t length = static_cast<std::size_t>(header[1] << 8 | header[2]);
  // Checked before the buffer is made, as the length is whatever the server claims, up to 65535.
  if (length > kUlsAnswerCapacity) {
    Refuse(kFaultBody, kUlsNetworkFailure, "a location server's answer over 511 bytes");
    return std::nullopt;
  }
  std::string answer(length, '\0');
  if (length > 0 &&
      socket.ReceiveExact(answer.data(), length, deadline.Left()) != platform::SocketStatus::kOk) {
    Fail(kUlsNetworkFailure);
    return std::nullopt;
  }
  socket.Close();
  // Before the comparison, so that a marker sent with a closing zero byte still matches.
  CutAtZero(answer);
  const bool notFound = (kind == 2 && single) ? answer == "@" : answer == "0.0.0.0";
  if (notFound) {
    Fail((kind == 2 && single) ? kUlsAtAnswer : kUlsUnknownUser);
    return std::nullopt;
  }
  Fail(kUlsSuccess);
  return answer;
}

std::array<std::uint8_t, 16> SignedRequestDigest(const std::string& address,
                                                 const std::string& password,
                                                 std::span<const std::uint8_t> greeting,
                                                 const std::string& ipv4) {
  std::string text = AddressLine(address);
  text.append(reinterpret_cast<const char*>(greeting.data()), greeting.size());
  text += ipv4;
  // The cut applies to the joined text: a zero byte in the greeting also drops the rest of the
  // greeting and the IPv4 text from the digest.
  CutAtZero(text);
  std::uint8_t digest[16];
  HmacMd5(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
          reinterpret_cast<const std::uint8_t*>(password.data()), password.size(), digest);
  std::array<std::uint8_t, 16> out{};
  // Bytes from the first zero on stay zero: 7A 00 3C gives 7A and then zeros. Both ways of sending
  // the digest therefore carry the same value.
  for (std::size_t i = 0; i < 16 && digest[i] != 0; ++i) out[i] = digest[i];
  return out;
}

int SendSignedRequestTo(const LocationServer& server, const std::string& address,
                        const std::string& password, const std::string& ipv4, int kind,
                        bool single) {
  const std::optional<platform::SocketAddress> remote = AddressOf(server);
  // 0 means that no server could be addressed, -1 that the exchange failed or was refused, and 1
  // that it was accepted.
  if (!remote) return 0;
  const Deadline deadline(kUlsTimeoutMs);
  platform::Socket socket = platform::Socket::ConnectTcp(*remote, deadline.Left());
  std::uint8_t greeting[kUlsGreetingSize];
  if (!socket || !ReceiveBlock(socket, greeting, sizeof greeting, single, deadline)) {
    Fail(kUlsNetworkFailure);
    return -1;
  }
  // Cut once, before both uses, so the digest covers exactly the text that is sent.
  const std::string ipv4Text = ipv4.substr(0, 16);
  const std::array<std::uint8_t, 16> digest =
      SignedRequestDigest(address, password, greeting, ipv4Text);
  std::string body = AddressLine(address);
  // Address and newline together take at most 128 bytes: 127 characters get the newline, while an
  // address that fills the limit goes without it.
  if (address.size() < kUlsAddressLimit) body += '\n';
  body += ipv4Text + "\n";
  // The single form sends the digest as text up to its first zero byte and ends it with a newline;
  // the other sends all 16 bytes and a zero byte.
  if (single) {
    for (std::uint8_t b : digest) {
      if (b == 0) break;
      body += static_cast<char>(b);
    }
    body += '\n';
  } else {
    body.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    body += '\0';
  }
  const std::vector<std::uint8_t> request = Request(kind, body);
  std::uint8_t header[6];
  if (socket.SendAll(request.data(), request.size(), deadline.Left()) != platform::SocketStatus::kOk ||
      !ReceiveBlock(socket, header, sizeof header, single, deadline)) {
    Fail(kUlsNetworkFailure);
    return -1;
  }
  // Only the header of the answer counts here; a body is not read.
  socket.Close();
  if (header[5] != 1) {
    Fail(StatusCode(header[5], true));
    return -1;
  }
  Fail(kUlsSuccess);
  return 1;
}

namespace {
std::optional<std::string> Locate(const std::string& address, std::string& nameServer, int kind,
                                  bool single) {
  return OutOfMemoryGuard(std::optional<std::string>(), [&]() -> std::optional<std::string> {
    // A copy, since ServerOf lower-cases the address in place; the lower-cased form is also what
    // the server is sent.
    std::string lowered = address;
    const std::optional<LocationServer> server = ServerOf(lowered, nameServer);
    if (!server) return std::nullopt;
    return AskLocationServer(*server, lowered, kind, single);
  });
}
}  // namespace

std::optional<std::string> LocateUser(const std::string& address, std::string& nameServer,
                                      int kind) {
  return Locate(address, nameServer, kind, false);
}

std::optional<std::string> LocateUserIp(const std::string& address, std::string& nameServer) {
  return LocateUser(address, nameServer, 1);
}

std::optional<std::string> LocateUserKind2(const std::string& address, std::string& nameServer) {
  return LocateUser(address, nameServer, 2);
}

std::optional<std::string> LocateUserOnce(const std::string& address, std::string& nameServer) {
  // With single, the greeting and the header are each whatever one receive gives; the body of the
  // answer is still read in full.
  return Locate(address, nameServer, 1, true);
}

std::optional<std::string> LocateUserKind2Once(const std::string& address,
                                               std::string& nameServer) {
  return Locate(address, nameServer, 2, true);
}

namespace {
int Signed(const std::string& address, const std::string& password, const std::string& ipv4,
           std::string& nameServer, int kind, bool single) {
  // 0 also stands for a bad address, a failed lookup and memory that ran out; g_UlsResultCode
  // tells them apart.
  return OutOfMemoryGuard(0, [&] {
    std::string lowered = address;
    const std::optional<LocationServer> server = ServerOf(lowered, nameServer);
    if (!server) return 0;
    return SendSignedRequestTo(*server, lowered, password, ipv4, kind, single);
  });
}
}  // namespace

int SendSignedRequest(const std::string& address, const std::string& password,
                      const std::string& ipv4, std::string& nameServer, int kind) {
  return Signed(address, password, ipv4, nameServer, kind, false);
}
int SendSignedRequestKind3(const std::string& address, const std::string& password,
                           const std::string& ipv4, std::string& nameServer) {
  return Signed(address, password, ipv4, nameServer, 3, false);
}
int SendSignedRequestKind4(const std::string& address, const std::string& password,
                           const std::string& ipv4, std::string& nameServer) {
  return Signed(address, password, ipv4, nameServer, 4, false);
}
int ClearSignedAddress(const std::string& address, const std::string& password,
                       std::string& nameServer) {
  // Sends the same text that AskLocationServer takes as "unknown user" in an answer.
  return Signed(address, password, "0.0.0.0", nameServer, 3, false);
}
int SendSignedRequestKind3Once(const std::string& address, const std::string& password,
                               const std::string& ipv4, std::string& nameServer) {
  return Signed(address, password, ipv4, nameServer, 3, true);
}
int ClearSignedAddressOnce(const std::string& address, const std::string& password,
                           std::string& nameServer) {
  return Signed(address, password, "0.0.0.0", nameServer, 3, true);
}
int SendSignedRequestKind4Once(const std::string& address, const std::string& password,
                               const std::string& ipv4, std::string& nameServer) {
  return Signed(address, password, ipv4, nameServer, 4, true);
}

void HmacMd5(const std::uint8_t* text, std::size_t textLength, const std::uint8_t* key,
             std::size_t keyLength, std::uint8_t digest[16]) {
  std::uint8_t shortKey[16];
  // MD5 works on blocks of 64 bytes, so a longer key is replaced by its own digest; one of exactly
  // 64 is used as it is.
  if (keyLength > 64) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, key, keyLength);
    MD5Final(shortKey, &context);
    key = shortKey;
    keyLength = 16;
  }
  std::uint8_t inner[64] = {};
  std::uint8_t outer[64] = {};
  // An empty key may come with a null pointer, which memcpy must not get even for no bytes; the
  // pads then stay zero until the XOR.
  if (keyLength > 0) {
    std::memcpy(inner, key, keyLength);
    std::memcpy(outer, key, keyLength);
  }
  for (int i = 0; i < 64; ++i) {
    inner[i] ^= 0x36;
    outer[i] ^= 0x5C;
  }
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, inner, 64);
  if (textLength > 0) MD5Update(&context, text, textLength);
  MD5Final(digest, &context);
  // The second pass hashes the outer pad and the first digest. It reads digest before MD5Final
  // overwrites it, so one buffer is enough.
  MD5Init(&context);
  MD5Update(&context, outer, 64);
  MD5Update(&context, digest, 16);
  MD5Final(digest, &context);
}

void Md5OfText(const std::string& text, std::uint8_t out[16]) {
  std::string characters = text;
  CutAtZero(characters);
  std::uint8_t digest[16];
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const std::uint8_t*>(characters.data()), characters.size());
  MD5Final(digest, &context);
  // As in SignedRequestDigest, the result ends at its first zero byte: 41 9C 00 5F becomes 41 9C
  // and then zeros.
  std::memset(out, 0, 16);
  for (int i = 0; i < 16 && digest[i] != 0; ++i) out[i] = digest[i];
}

int GetPlatformCode() { return 0; }

int RandomBelow(int n) {
  // An n above kRandMax would make the divisor below 0.
  if (n < 1 || n > platform::kRandMax) return 0;
  platform::LcgRandom random(static_cast<std::uint32_t>(std::time(nullptr)));
  // Divides the range into n equal steps. When kRandMax is no multiple of n, the highest values
  // give a quotient of n or more, which min brings back to n - 1.
  return std::min(n - 1, random.Next() / (platform::kRandMax / n));
}

std::string GetDefaultNameServer() {
  std::string text = GetText("ULS_NAME_SERVER");
  // A host name is refused as well, because SendDnsQuery takes only an IPv4 literal. The text is
  // returned as configured, not in its canonical form.
  if (text.size() > kUlsNameServerLimit || CanonicalIpv4(text).empty()) return {};
  return text;
}
