// The user-location lookup: a player reached by "name@domain" instead of an address.
//
// DNS, asked over TCP, names the domain's location server (an "LX" TXT record of the domain,
// else the SRV record of "uls.tcp." and the domain); that server answers the user's IPv4
// address as text. The module also sends the signed requests that prove a password with
// HMAC-MD5. Everything is synchronous on the calling thread; every exchange gives up after
// kUlsTimeoutMs. The module keeps its state in globals: calls must not overlap.
//
// Every byte read here comes from another machine and is checked against what was received.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {
class Socket;
}

// The result of the last operation.
enum UlsResult : std::uint8_t {
  kUlsSuccess = 101,
  kUlsNotFound = 102,        // no such name, no usable "LX" record, a referral to itself
  kUlsBadAddress = 103,      // a malformed user address
  kUlsNoMemory = 104,
  kUlsBadKind = 105,         // a server record or query type the module does not know
  kUlsDnsFailure = 106,      // a bad or truncated response, a host that does not resolve
  kUlsNetworkFailure = 107,  // socket, connect, send, receive, or the time-out
  kUlsRefused = 108,         // the location server answered a status other than 1, 10, 12
  kUlsStatus10 = 109,
  kUlsStatus12 = 110,        // signed requests only
  kUlsUnknownUser = 111,     // the location server answered "0.0.0.0"
  kUlsAtAnswer = 112,        // the single-read kind-2 lookup answered "@"
};
extern std::uint8_t g_UlsResultCode;

inline constexpr int kUlsTimeoutMs = 5000;
inline constexpr int kUlsMaxRounds = 15;
inline constexpr std::size_t kUlsAnswerCapacity = 511;
inline constexpr std::size_t kUlsAddressLimit = 128;
inline constexpr std::size_t kUlsGreetingSize = 32;
inline constexpr std::size_t kUlsNameServerLimit = 15;
inline constexpr std::uint8_t kUlsVersion = 100;

enum DnsType : std::uint8_t { kDnsA = 1, kDnsNs = 2, kDnsMx = 15, kDnsTxt = 16, kDnsSrv = 33 };

// One resource record kept from a response.
struct DnsEntry {
  bool ipv4Literal = false;  // the target holds only digits and dots
  std::uint8_t type = 0;     // the record type's low byte
  // SRV (and a rewritten "LX" record): priority, weight and port, big-endian as they stand
  // in the record; other types: the first two bytes of the record data.
  std::array<std::uint8_t, 6> fields{};
  std::string target;

  std::uint16_t Priority() const { return static_cast<std::uint16_t>(fields[0] << 8 | fields[1]); }
  std::uint16_t Weight() const { return static_cast<std::uint16_t>(fields[2] << 8 | fields[3]); }
  std::uint16_t Port() const { return static_cast<std::uint16_t>(fields[4] << 8 | fields[5]); }
};

// The records of one section of a response.
struct DnsRecordList {
  std::vector<DnsEntry> entries;
  bool answers = false;     // the answer section; else a referral
  std::uint8_t section = 0; // 2 answers, 3 authority, 4 additional
  std::uint8_t code = 0;    // set by the caller to the result code
};

// The chosen location server.
struct LocationServer {
  std::uint8_t kind = 0;  // 1: the host is an IPv4 literal; 0: a name to resolve
  std::uint16_t port = 0;
  std::string host;
};

// Lower-cases the text in place and checks it: an '@', and after it only 0-9, a-z, '_', '-'
// and '.', with a '.', no empty label and no label of 64 characters or more. 0 or -1.
int ParseUserAddress(std::string& address);

// The query of the type for the name, with the TCP length prefix. Types 15, 16 and 33 take a
// user address (lower-cased in place; 103 when malformed) and ask for its domain, 33 with
// "uls.tcp." before it; type 2 asks for the text as it is. Empty on failure (the code set).
std::vector<std::uint8_t> BuildDnsQuery(std::string& name, int type, std::uint16_t id);

// The name servers' port: 53, or one port for all of them (the tests' own servers).
void SetNameServerPort(std::uint16_t port);
std::uint16_t NameServerPort();

// One exchange with the name server (an IPv4 address text): the query out, the response
// (without its length prefix) in. False on failure, the code set.
bool SendDnsQuery(const std::string& nameServer, std::span<const std::uint8_t> query,
                  std::vector<std::uint8_t>& response);

// The kept records of a response: the answers when there are any, else the authority
// records, else the additional ones. Empty on failure (the code set: 102 for a name that
// does not exist, 106 for anything malformed).
std::optional<DnsRecordList> ParseDnsResponse(std::span<const std::uint8_t> response);

// An "LX" text ("LX priority weight port target") rewritten into an entry with the three
// numbers and the target; false when the text has not that form.
bool ParseLxText(const std::string& text, DnsEntry& entry);

// Referral following, at most kUlsMaxRounds rounds, starting at the name server in the
// buffer (which follows the referrals, and is cleared when one cannot be followed).
std::optional<DnsRecordList> LookupSrv(std::string& address, std::string& nameServer);
std::optional<DnsRecordList> LookupLxText(std::string& address, std::string& nameServer);
std::optional<DnsRecordList> LookupText(std::string& address, std::string& nameServer);

// The entry to use: the lowest priority; of equals the later one.
const DnsEntry* ChooseLocationEntry(const std::vector<DnsEntry>& entries);

// The domain's location server: its "LX" records first, its SRV records when it has none.
std::optional<LocationServer> FindLocationServer(std::string& address, std::string& nameServer);

// The lookup request (kinds 1 and 2). On success the answer text and code 101.
std::optional<std::string> LocateUser(const std::string& address, std::string& nameServer,
                                      int kind);
std::optional<std::string> LocateUserIp(const std::string& address, std::string& nameServer);
std::optional<std::string> LocateUserKind2(const std::string& address, std::string& nameServer);
// The single-read variants: the greeting and the reply header each from one receive.
std::optional<std::string> LocateUserOnce(const std::string& address, std::string& nameServer);
std::optional<std::string> LocateUserKind2Once(const std::string& address,
                                               std::string& nameServer);

// The signed requests (kinds 3 and 4): 1 on status 1, 0 when failing before the connection,
// else -1.
int SendSignedRequest(const std::string& address, const std::string& password,
                      const std::string& ipv4, std::string& nameServer, int kind);
int SendSignedRequestKind3(const std::string& address, const std::string& password,
                           const std::string& ipv4, std::string& nameServer);
int SendSignedRequestKind4(const std::string& address, const std::string& password,
                           const std::string& ipv4, std::string& nameServer);
int ClearSignedAddress(const std::string& address, const std::string& password,
                       std::string& nameServer);
int SendSignedRequestKind3Once(const std::string& address, const std::string& password,
                               const std::string& ipv4, std::string& nameServer);
int ClearSignedAddressOnce(const std::string& address, const std::string& password,
                           std::string& nameServer);
int SendSignedRequestKind4Once(const std::string& address, const std::string& password,
                               const std::string& ipv4, std::string& nameServer);

// The exchanges with a known location server, which the functions above end in. `single`:
// the greeting and the reply header each from one receive.
std::optional<std::string> AskLocationServer(const LocationServer& server,
                                             const std::string& address, int kind, bool single);
int SendSignedRequestTo(const LocationServer& server, const std::string& address,
                        const std::string& password, const std::string& ipv4, int kind,
                        bool single);

// The digest of a signed request: HMAC-MD5 keyed with the password over the address (at most
// 128 characters), the greeting and the IPv4 text, that text taken up to its first zero
// byte; the result up to its first zero byte, padded with zeros.
std::array<std::uint8_t, 16> SignedRequestDigest(const std::string& address,
                                                 const std::string& password,
                                                 std::span<const std::uint8_t> greeting,
                                                 const std::string& ipv4);

// RFC 2104 with MD5.
void HmacMd5(const std::uint8_t* text, std::size_t textLength, const std::uint8_t* key,
             std::size_t keyLength, std::uint8_t digest[16]);
// The MD5 of the text's characters, up to its first zero byte (the rest zeros).
void Md5OfText(const std::string& text, std::uint8_t out[16]);

// 0 on this platform.
int GetPlatformCode();
// A number from 0 to n - 1 drawn from the module's own generator, seeded with the time.
int RandomBelow(int n);
// The configured name server ("ULS_NAME_SERVER" of the text database), empty when that is
// no IPv4 address of at most 15 characters.
std::string GetDefaultNameServer();
