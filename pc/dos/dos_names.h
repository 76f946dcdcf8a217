#pragma once
// DOS file names: 8.3 names in upper case, the characters DOS allows, and
// wildcard matching in the 11-character form that DOS compares.

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The canonical upper-case form of one path component ("readme.txt" ->
// "README.TXT", "QUORVEL." -> "QUORVEL"); a name or extension that is too
// long is cut to 8 and 3 characters, as DOS does. Empty when the component
// holds a character DOS does not allow in names. With Wildcards::kept '?'
// and '*' stay (a search pattern); with Wildcards::refused they make the
// component invalid (a name to open or create).
enum class Wildcards { refused, kept };
std::optional<std::string> canonical_dos_name(std::string_view component, Wildcards wildcards);

// Whether a host file name is shown to DOS: it must already be a valid 8.3
// name (in any case), so that every host entry has exactly one DOS name.
std::optional<std::string> dos_name_of_host_entry(std::string_view host_name);

// The 11-character blank-padded form: "README  TXT". '*' fills the rest of
// its field with '?'.
std::string eleven_character_form(std::string_view canonical_name);

// Whether `name` (canonical) matches `pattern` (canonical, with wildcards).
bool dos_name_matches(std::string_view pattern, std::string_view name);

// Device names that every directory holds.
bool is_device_name(std::string_view canonical_name);

}  // namespace pc
