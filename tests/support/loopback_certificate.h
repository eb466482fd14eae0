#pragma once
// A self-signed TLS certificate for the loopback addresses (127.0.0.1, ::1, localhost), made when a
// test asks for one: no private key lives in the tree. Valid from an hour ago for a day.
//
//   test::TempDir dir;
//   const auto certificate = test::LoopbackCertificate::make(dir.path());
//   options.tlsCertificate = certificate.certificateFile;
//   options.tlsKey = certificate.keyFile;
#include <filesystem>
#include <string>

namespace test {

struct LoopbackCertificate {
    std::filesystem::path certificateFile;  // PEM
    std::filesystem::path keyFile;          // PEM, unencrypted, readable by the owner only
    std::string certificatePem;

    // Writes "loopback.crt" and "loopback.key" into `folder`; fails the test (empty paths) when
    // OpenSSL cannot make them.
    static LoopbackCertificate make(const std::filesystem::path& folder);
};

}  // namespace test
