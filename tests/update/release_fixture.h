// What the updater's end-to-end tests build at run time: throwaway OpenPGP keys made with gpg
// in a private home, a self-signed certificate, a release folder, and a local HTTPS server on
// 127.0.0.1 that serves it. No private key is ever kept beyond the test run.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qf::test {

struct TestKey {
    std::string public_key;   // armoured
    std::string fingerprint;  // of the primary key, lower case
    std::string signer;       // what gpg's --local-user takes to sign with this key (a subkey: "FPR!")
};

// A private gpg home; its agent is stopped when the home goes away.
struct GpgHome {
    std::filesystem::path dir;
    explicit GpgHome(std::filesystem::path d);
    ~GpgHome();
    GpgHome(const GpgHome&) = delete;
    GpgHome& operator=(const GpgHome&) = delete;

    // A new Ed25519 key; with `signing_subkey` the primary only certifies and a subkey signs.
    TestKey make_key(const std::string& user_id, bool signing_subkey = false) const;
    // Writes `file`.asc, a detached armoured signature; `text_mode` makes a canonical-text one.
    void sign(const TestKey& key, const std::filesystem::path& file, bool text_mode = false) const;
};

// Writes a self-signed certificate for 127.0.0.1 and its key into `dir`: dir/cert.pem, dir/key.pem.
void make_certificate(const std::filesystem::path& dir);

struct HttpsServer {
    pid_t pid = -1;
    int port = 0;
    int plain_port = 0;  // the same files over plain HTTP
    std::filesystem::path log;

    HttpsServer(const std::filesystem::path& root, const std::filesystem::path& cert_dir,
                const std::filesystem::path& work);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    std::string url(const std::string& path) const;        // "https://127.0.0.1:PORT/" + path
    std::string plain_url(const std::string& path) const;  // "http://127.0.0.1:PLAIN_PORT/" + path
    std::vector<std::string> requested_paths() const;
};

// What a test program's release tests share, made once: a throwaway key, a certificate for
// 127.0.0.1 and the HTTPS server over the folder `www`. The folders are readable by others, so
// that a program run as an unprivileged user can read the certificate.
struct ReleaseServer {
    TempDir dir;
    GpgHome gpg{dir.path / "gnupg"};
    TestKey key = gpg.make_key("Quenfarl test release <release@invalid>");
    std::filesystem::path www = dir.make_dir("www");
    std::filesystem::path cert_dir = dir.make_dir("cert");
    std::unique_ptr<HttpsServer> server;

    ReleaseServer();
};

// Runs a program, failing the test (with its output) when it does not exit 0.
std::string run_ok(const std::vector<std::string>& argv);

}  // namespace qf::test
