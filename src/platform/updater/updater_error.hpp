#pragma once

#include <stdexcept>
#include <string>

namespace brivel::updater {

// What went wrong, as the front end classifies an updater failure from its text: a Signature
// message always says "signature" or "public key", a Network message names the request or the
// HTTP status, an Install message says "install". Config and Manifest failures only happen while
// checking and are reported in the check's result. NotWritable is the install failing because
// this user may not replace the program file (a system-wide install, a read-only file system):
// its message is Spanish, for the user, since no retry helps.
enum class ErrorKind { Config, Network, Manifest, Signature, Install, NotWritable };

class UpdaterError : public std::runtime_error {
 public:
  UpdaterError(ErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  ErrorKind kind() const noexcept { return kind_; }

 private:
  ErrorKind kind_;
};

}  // namespace brivel::updater
