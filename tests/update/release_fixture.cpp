/*
 * Builds the keys, certificate and server of the updater's tests by running the real gpg, openssl
 * and python3. Nearly every command goes through run_ok, which records a test failure and returns
 * instead of throwing, so later steps must cope with empty output. The server runs as a child
 * process and reports back through two files: one holds its ports once it listens, the other logs
 * its requests. ReleaseServer ties the parts together, and the destructors stop the processes that
 * were started.
 */
#include "update/release_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/process.h"

namespace qf::test {
namespace {

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The fingerprints gpg lists for `user_id`, primary first.
std::vector<std::string> fingerprints(const std::filesystem::path& home, const std::string& user_id) {
    // The leading "=" asks gpg for an exact match of the user ID, so a key whose ID merely
    // contains the text is not listed.
    const std::string listing =
        run_ok({"gpg", "--homedir", home.string(), "--batch", "--with-colons", "--list-keys", "=" + user_id});
    std::vector<std::string> found;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("fpr:")) continue;
        // The fingerprint is the tenth colon-separated field.
        std::size_t start = 0;
        // Skips nine colons, which leaves start on the tenth field: in "fpr:::::::::ABCD:" it ends
        // on the A, and the text up to the next colon is ABCD.
        for (int field = 0; field < 9 && start != std::string::npos; ++field) start = line.find(':', start) + 1;
        found.push_back(line.substr(start, line.find(':', start) - start));
    }
    return found;
}

}  // namespace

// Both failures are non-fatal, so the caller carries on: with an empty string when the program
// could not be started, or with whatever it printed when it exited with an error. Only standard
// output is returned; the error output goes into the failure message.
std::string run_ok(const std::vector<std::string>& argv) {
    const auto run = run_captured(argv);
    if (!run) {
        ADD_FAILURE() << argv[0] << ": " << run.error().text;
        return {};
    }
    if (run->exit_status != 0) ADD_FAILURE() << argv[0] << " exited " << run->exit_status << ": " << run->err;
    return run->out;
}

GpgHome::GpgHome(std::filesystem::path d) : dir(std::move(d)) {
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
}

// gpg starts an agent for the home by itself, and it would outlive the test. The result is ignored
// because a home without a running agent is no failure.
GpgHome::~GpgHome() { (void)run_captured({"gpgconf", "--homedir", dir.string(), "--kill", "gpg-agent"}); }

// The order matters: the key must exist before its fingerprint can be listed, a subkey is added by
// that fingerprint, and the export comes last so that the public block contains the subkey. If the
// key could not be made, an empty TestKey is returned.
TestKey GpgHome::make_key(const std::string& user_id, bool signing_subkey) const {
    const std::vector<std::string> gpg = {"gpg", "--homedir", dir.string(), "--batch", "--pinentry-mode",
                                          "loopback", "--passphrase", ""};
    auto generate = gpg;
    generate.insert(generate.end(), {"--quick-gen-key", user_id, "ed25519", signing_subkey ? "cert" : "sign", "never"});
    run_ok(generate);
    const auto primary = fingerprints(dir, user_id);
    TestKey key;
    if (primary.empty()) return key;
    key.fingerprint = lower(primary.front());
    // The "!" makes gpg use exactly this key; without it gpg may choose another key of the same
    // set.
    key.signer = primary.front() + "!";
    if (signing_subkey) {
        auto add = gpg;
        add.insert(add.end(), {"--quick-add-key", primary.front(), "ed25519", "sign", "never"});
        run_ok(add);
        const auto all = fingerprints(dir, user_id);
        // The list starts with the primary, so with two entries the last one is the new subkey.
        if (all.size() > 1) key.signer = all.back() + "!";
    }
    key.public_key = run_ok({"gpg", "--homedir", dir.string(), "--batch", "--armor", "--export", primary.front()});
    return key;
}

// Because of --yes an existing .asc file is overwritten without a question, so the same file can
// be signed again and again.
void GpgHome::sign(const TestKey& key, const std::filesystem::path& file, bool text_mode) const {
    std::vector<std::string> argv = {"gpg", "--homedir", dir.string(), "--batch", "--yes", "--pinentry-mode",
                                     "loopback", "--passphrase", "", "--local-user", key.signer, "--armor"};
    if (text_mode) argv.push_back("--textmode");
    argv.insert(argv.end(), {"--output", file.string() + ".asc", "--detach-sign", file.string()});
    run_ok(argv);
}

// The address stands in subjectAltName as an IP entry because TLS clients check an IP address
// against that and not against the common name. With -nodes the key is not encrypted, so the
// server can load it unattended.
void make_certificate(const std::filesystem::path& dir) {
    run_ok({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
            (dir / "key.pem").string(), "-out", (dir / "cert.pem").string()});
}

HttpsServer::HttpsServer(const std::filesystem::path& root, const std::filesystem::path& cert_dir,
                         const std::filesystem::path& work)
    : log(work / "requests.log") {
    const auto port_file = work / "port";
    const auto started =
        start_process({"python3", std::string(QUENFARL_SOURCE_DIR) + "/tests/update/https_server.py", root.string(),
                       (cert_dir / "cert.pem").string(), (cert_dir / "key.pem").string(), port_file.string(),
                       log.string()});
    if (!started) {
        ADD_FAILURE() << "python3: " << started.error().text;
        return;
    }
    pid = *started;
    // Waiting for the server to listen is not a timing check: the bound only keeps a broken
    // server from hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(port_file) && std::chrono::steady_clock::now() < deadline) {
        // The child has been reaped here, so its number may be given to another process. Setting
        // pid to -1 keeps the destructor from signalling that one.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            ADD_FAILURE() << "the test server ended before it listened";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On a timeout pid stays set, so the destructor still stops the process.
    if (!std::filesystem::exists(port_file)) {
        ADD_FAILURE() << "the test server did not start";
        return;
    }
    std::istringstream ports(read_all(port_file));
    ports >> port >> plain_port;
}

HttpsServer::~HttpsServer() {
    // Must come before the kill: a pid of -1 would address every process the user may signal, and
    // 0 the whole process group.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

ReleaseServer::ReleaseServer() {
    ::chmod(dir.path.c_str(), 0755);
    ::chmod(cert_dir.c_str(), 0755);
    // The members, and with them the folders and the key, are already built in their declared
    // order. The certificate has to be written before the server starts, because the server is
    // given the paths of its files.
    make_certificate(cert_dir);
    server = std::make_unique<HttpsServer>(www, cert_dir, dir.make_dir("server"));
}

std::string HttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port) + "/" + path;
}

std::string HttpsServer::plain_url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(plain_port) + "/" + path;
}

// Reads the log afresh on each call, one request to a line, so a test can compare the counts
// before and after a step.
std::vector<std::string> HttpsServer::requested_paths() const {
    std::vector<std::string> paths;
    std::istringstream lines(read_all(log));
    for (std::string line; std::getline(lines, line);) paths.push_back(line);
    return paths;
}

}  // namespace qf::test
