/*
 * Parses minisign public keys and signature files, each given as Base64 of the whole file, and
 * checks them with libsodium. Both parsers decode the outer Base64, split the text into lines,
 * check the comment prefixes and decode the inner lines into fixed-size fields behind a two-byte
 * algorithm tag. verify checks the key ids, the Ed25519 signature over the file or its BLAKE2b
 * hash, and the global signature. check_signed_version then reads the version token from the
 * trusted comment.
 */
#include "platform/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace brivel::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

void ensure_sodium() {
  // Safe to call from several threads and more than once.
  if (sodium_init() < 0) {
    throw UpdaterError(ErrorKind::Signature, "signature check unavailable: libsodium failed");
  }
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Strict Base64 (original alphabet, padded); none for anything else.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  text = trim(text);
  // Every 4 Base64 characters decode to at most 3 bytes, and the extra 3 bytes cover a partial
  // group. For example, 10 characters get a 9-byte buffer.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // With an end pointer given, decoding may stop early at an unexpected character. The end check
  // is what rejects embedded whitespace or trailing text.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The lines of a file, without their "\n" or "\r\n".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // One trailing \r is stripped, so CRLF files split the same way as LF files.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // A last line without a newline is kept, and a trailing newline adds no empty line.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// As minisign prints a key id: the little-endian 64-bit number in hexadecimal.
std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  std::string out;
  // The bytes are printed from last to first, so the bytes 01 02 03 04 05 06 07 08 print as
  // 0807060504030201.
  for (auto it = id.rbegin(); it != id.rend(); ++it) out += fmt::format("{:02X}", *it);
  return out;
}

[[noreturn]] void bad_key(std::string_view reason) {
  throw UpdaterError(ErrorKind::Config, fmt::format("invalid minisign public key: {}", reason));
}

[[noreturn]] void bad_signature(std::string_view reason) {
  throw UpdaterError(ErrorKind::Signature, fmt::format("invalid signature: {}", reason));
}

}  // namespace

PublicKey parse_public_key(std::string_view base64_file) {
  // A blank key gets its own message; otherwise it would decode to no lines and fail with the
  // line-structure message.
  if (trim(base64_file).empty()) bad_key("the key is empty");
  auto file = decode_base64(base64_file);
  if (!file) bad_key("the key is not Base64 text");
  const std::string text = as_text(*file);
  std::vector<std::string_view> lines = split_lines(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    bad_key("expected an untrusted comment line followed by the key line");
  }
  auto key_line = decode_base64(lines[1]);
  // 42 bytes: the 2-byte algorithm tag, the 8-byte key id and the 32-byte Ed25519 key, copied out
  // below from offsets 2 and 10.
  if (!key_line || key_line->size() != 2 + 8 + 32) bad_key("the key line is malformed");
  if ((*key_line)[0] != 'E' || (*key_line)[1] != 'd') bad_key("unsupported key algorithm");
  PublicKey key;
  std::copy_n(key_line->begin() + 2, 8, key.key_id.begin());
  std::copy_n(key_line->begin() + 10, 32, key.key.begin());
  return key;
}

Signature parse_signature(std::string_view base64_file) {
  auto file = decode_base64(base64_file);
  if (!file) bad_signature("the signature is not Base64 text");
  const std::string text = as_text(*file);
  std::vector<std::string_view> lines = split_lines(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    bad_signature("expected the four lines of a minisign signature file");
  }
  auto sig_line = decode_base64(lines[1]);
  // 74 bytes: the 2-byte tag, the 8-byte key id and the 64-byte Ed25519 signature.
  if (!sig_line || sig_line->size() != 2 + 8 + 64) bad_signature("the signature line is malformed");
  Signature s;
  const char alg0 = static_cast<char>((*sig_line)[0]);
  const char alg1 = static_cast<char>((*sig_line)[1]);
  // "Ed" means the file itself was signed and "ED" means its BLAKE2b hash was signed; verify uses
  // this flag to decide what to check.
  if (alg0 == 'E' && alg1 == 'd') {
    s.prehashed = false;
  } else if (alg0 == 'E' && alg1 == 'D') {
    s.prehashed = true;
  } else {
    bad_signature("unsupported signature algorithm");
  }
  std::copy_n(sig_line->begin() + 2, 8, s.key_id.begin());
  std::copy_n(sig_line->begin() + 10, 64, s.signature.begin());
  // Kept exactly as written after the prefix, because the global signature covers these very
  // bytes.
  s.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != 64) bad_signature("the global signature line is malformed");
  std::copy_n(global->begin(), 64, s.global_signature.begin());
  return s;
}

void verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> file) {
  ensure_sodium();
  // A key id mismatch is reported before any cryptography, and the message names both ids.
  if (signature.key_id != key.key_id) {
    throw UpdaterError(
        ErrorKind::Signature,
        fmt::format("signature made with key id {}, but the public key has key id {}",
                    key_id_text(signature.key_id), key_id_text(key.key_id)));
  }
  // crypto_generichash_BYTES_MAX is 64, which gives the BLAKE2b-512 digest that prehashed
  // signatures cover.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  std::span<const std::uint8_t> message = file;
  if (signature.prehashed) {
    crypto_generichash(digest.data(), digest.size(), file.data(), file.size(), nullptr, 0);
    message = digest;
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0) {
    throw UpdaterError(ErrorKind::Signature,
                       "signature verification failed: the file does not match its signature");
  }
  // The global message is the 64 signature bytes followed by the trusted comment text, so changing
  // either one breaks the global signature.
  std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(),
                                  global_message.size(), key.key.data()) != 0) {
    throw UpdaterError(ErrorKind::Signature,
                       "signature verification failed: the trusted comment does not match its "
                       "global signature");
  }
}

void check_signed_version(const Signature& signature, std::string_view version) {
  constexpr std::string_view kToken = "version:";
  std::optional<std::string_view> named;
  std::string_view rest = signature.trusted_comment;
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  // Tokens are split on spaces and tabs only. "timestamp:1 version:1.2.0 file:x" names 1.2.0,
  // while "version:1.2.0 version:1.2.0" fails for naming more than one version.
  while (!rest.empty()) {
    while (!rest.empty() && space(rest.front())) rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && !space(rest[end])) ++end;
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    if (!token.starts_with(kToken)) continue;
    if (named) {
      throw UpdaterError(ErrorKind::Signature,
                         "signature verification failed: the trusted comment names more than one "
                         "signed version");
    }
    named = token.substr(kToken.size());
  }
  if (!named) {
    throw UpdaterError(ErrorKind::Signature,
                       fmt::format("signature verification failed: the trusted comment names no "
                                   "signed version (expected {}{})",
                                   kToken, version));
  }
  // Compared as text, so "1.2.00" or "v1.2.0" does not match "1.2.0".
  if (*named != version) {
    throw UpdaterError(ErrorKind::Signature,
                       fmt::format("signature verification failed: the signed version {} is not "
                                   "the offered version {}",
                                   *named, version));
  }
}

}  // namespace brivel::updater
