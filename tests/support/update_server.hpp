// What the updater tests need from outside: minisign key pairs and signatures made with Debian's
// `minisign`, and a loopback HTTPS server (Debian's python3) with a certificate made by `openssl`
// at test time. A missing tool fails the test with a message naming it; nothing is skipped.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sodium.h>

#include "base/app_error.hpp"
#include "platform/updater/updater.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace brivel::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string base64(const std::string& bytes) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Fails unless `program` can be found, naming the Debian package that provides it.
inline void require_program(const std::string& program, const std::string& package) {
  if (program.find('/') != std::string::npos) {
    if (access(program.c_str(), X_OK) == 0) return;
  } else if (const char* path = std::getenv("PATH")) {
    std::istringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return;
    }
  }
  throw std::runtime_error("the updater tests need `" + program + "` from the Debian package " +
                           package + "; run scripts/setup");
}

// Runs a tool to completion; fails with its output when it does not exit with 0.
inline ProcessResult run_tool(const std::vector<std::string>& args) {
  ProcessResult r = run_process(args);
  if (r.exit_code != 0) {
    throw std::runtime_error(args.front() + " failed (" + std::to_string(r.exit_code) +
                             "): " + r.err + r.out);
  }
  return r;
}

// A minisign key pair without a password, in a directory of its own.
class MinisignKey {
 public:
  MinisignKey() {
    require_program("minisign", "minisign");
    run_tool({"minisign", "-G", "-W", "-p", public_path().string(), "-s", secret_path().string()});
  }

  // The public-key file as the updater's configuration takes it: its text in Base64.
  std::string public_key_base64() const { return base64(read_file(public_path())); }

  // The text of the signature file of `file`. `legacy` signs the file itself ("Ed") instead of
  // its BLAKE2b-512 hash ("ED").
  std::string signature_file(const std::filesystem::path& file, bool legacy = false,
                             const std::string& trusted_comment = "brivel test release") const {
    const std::filesystem::path signature = dir_ / "last.minisig";
    std::vector<std::string> args{"minisign", "-S",           "-s", secret_path().string(),
                                  "-m",       file.string(),  "-x", signature.string(),
                                  "-t",       trusted_comment};
    if (legacy) args.push_back("-l");
    run_tool(args);
    return read_file(signature);
  }

  // The signature file in Base64, as a manifest carries it.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted_comment = "brivel test release") const {
    return base64(signature_file(file, legacy, trusted_comment));
  }

 private:
  std::filesystem::path public_path() const { return dir_ / "key.pub"; }
  std::filesystem::path secret_path() const { return dir_ / "key.sec"; }
  TempDir dir_;
};

// An HTTPS server on 127.0.0.1 that serves the files of `root()`. A path under "/nolength/" is
// served without a Content-Length header (the body ends when the connection closes).
class UpdateServer {
 public:
  UpdateServer() {
    require_program("openssl", "openssl");
    require_program(kPython, "python3");
    std::filesystem::create_directory(root());
    run_tool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
              "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", (dir_ / "key.pem").string(),
              "-out", ca_file().string(), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
              "subjectAltName=IP:127.0.0.1"});
    server_ = std::make_unique<Child>(std::vector<std::string>{
        kPython, "-c", kScript, root().string(), ca_file().string(), (dir_ / "key.pem").string()});
    if (!server_->wait_for_output("\n", std::chrono::seconds(30))) {
      throw std::runtime_error("the test HTTPS server did not start: " + server_->out());
    }
    port_ = std::stoi(server_->out().substr(server_->out().find(' ') + 1));
  }

  // The directory whose files are served.
  std::filesystem::path root() const { return dir_ / "www"; }
  // The server's self-signed certificate: the one authority the updater must trust.
  std::filesystem::path ca_file() const { return dir_ / "cert.pem"; }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  static constexpr const char* kPython = "/usr/bin/python3";
  static constexpr const char* kScript = R"PY(
import http.server, os, ssl, sys
root, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        prefix = '/nolength/'
        if not self.path.startswith(prefix):
            return super().do_GET()
        try:
            with open(os.path.join(root, self.path[len(prefix):]), 'rb') as f:
                data = f.read()
        except OSError:
            return self.send_error(404)
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.end_headers()
        self.wfile.write(data)

server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print('port', server.server_address[1], flush=True)
server.serve_forever()
)PY";

  TempDir dir_;
  std::unique_ptr<Child> server_;
  int port_ = 0;
};

// A loopback port on which nothing listens: bound for a moment to learn a free one, then closed.
inline int closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("cannot find a free loopback port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

// A manifest offering `version` for this build's platform.
inline std::string manifest_json(const std::string& version, const std::string& url,
                                 const std::string& signature, const Json& notes = "Notas",
                                 const Json& pub_date = "2026-11-20T10:00:00Z") {
  Json m = Json::object();
  m["version"] = version;
  m["notes"] = notes;
  m["pub_date"] = pub_date;
  m["platforms"][updater::build_time_config().platform] = {{"url", url}, {"signature", signature}};
  return m.dump();
}

// An updater configuration for `server`, trusting its certificate, verifying with `key`, and
// installing over `executable`.
inline updater::Config test_config(const UpdateServer& server, const MinisignKey& key,
                                   const std::filesystem::path& executable) {
  updater::Config config = updater::build_time_config();
  config.endpoint = server.url("/updates/latest.json");
  config.public_key = key.public_key_base64();
  config.ca_file = server.ca_file();
  config.executable = executable;
  return config;
}

}  // namespace brivel::testing
