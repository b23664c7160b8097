#pragma once

#include <stdexcept>
#include <string>

namespace brivel::updater {

// What went wrong, as the front end classifies an updater failure from its text: a Signature
// message always says "signature" or "public key", a Network message names the request or the
// HTTP status, an Install message says "install". Config and Manifest failures only happen while
// checking and are reported in the check's result.
enum class ErrorKind { Config, Network, Manifest, Signature, Install };

class UpdaterError : public std::runtime_error {
 public:
  UpdaterError(ErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  ErrorKind kind() const noexcept { return kind_; }

 private:
  ErrorKind kind_;
};

}  // namespace brivel::updater
