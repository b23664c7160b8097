// minisign public keys and signatures, verified with libsodium (Ed25519, BLAKE2b-512).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/updater/updater_error.hpp"

namespace brivel::updater {

// The public key of a minisign key pair.
struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads a public key given as the Base64 text of a minisign public-key file (an untrusted comment
// line, then the key line: Base64 of "Ed", the 8-byte key id and the 32-byte Ed25519 key). Throws
// UpdaterError (Config) with a reason that says "public key" when the text is not such a file.
PublicKey parse_public_key(std::string_view base64_file);

// A detached minisign signature.
struct Signature {
  bool prehashed = false;  // algorithm "ED": the signed message is the BLAKE2b-512 of the file
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Reads a signature given as the Base64 text of a minisign signature file (untrusted comment,
// signature line, trusted comment, global signature line). Throws UpdaterError (Signature).
Signature parse_signature(std::string_view base64_file);

// Checks that `signature` was made by `key` over `file`: the key ids match, the Ed25519 signature
// holds over the file (or over its BLAKE2b-512 hash for "ED"), and the global signature holds over
// the signature followed by the trusted comment. Throws UpdaterError (Signature) otherwise.
void verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> file);

// Ties a release to the version it is offered as: the trusted comment of its signature (covered
// by the global signature, so check it after `verify`) must hold exactly one whitespace-separated
// token "version:X.Y.Z", and X.Y.Z must be `version` exactly. Without this a server could offer an
// older signed program under a newer version number. Throws UpdaterError (Signature) with
// "signed version" in its text otherwise.
void check_signed_version(const Signature& signature, std::string_view version);

}  // namespace brivel::updater
