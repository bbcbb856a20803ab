// What the program trusts of web addresses and origins: which frames belong to the site of the
// page that embeds them, and which addresses the user's browser may be given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether two origins or URLs are of the same site: the same scheme, http: or https:, and the
// same registrable domain under the public-suffix list (a.example.com and b.example.com are;
// a.github.io and b.github.io are not). A host that has no registrable domain (an IP address,
// localhost, a public suffix itself) must be the same host. Ports do not count; host names match
// without regard to case, IDN names in either form. Two file: addresses are of the same site
// too: both are local content. Anything else, an opaque origin ("null") included, is of no site.
bool IsSameSite(std::string_view a, std::string_view b);

// The site of the host name `host`: its registrable domain under the public-suffix list, or the
// whole name when it has none (an IP address, localhost, a public suffix itself), in lower case.
std::string SiteOfHost(std::string_view host);

// Whether `url` is an http: or https: address with a host (scheme and host in any case) with
// nothing in it that a command line or a log could take for a separator: no blanks or control
// characters. Only such addresses are handed to the user's default browser.
bool IsWebAddress(std::string_view url);

// The parts of an address that rules about it look at. Nothing when the text is no address
// (parsed strictly) or its host is no host name.
struct AddressParts {
  std::string scheme;  // lower case
  std::string host;    // lower-case ASCII (IDN names in their punycode form); empty if none
};
std::optional<AddressParts> ParseAddress(std::string_view url);

}  // namespace platform
