/*
 * Makes a fresh key and a self-signed certificate with OpenSSL and writes both as PEM files. The
 * steps hang on one `ok` flag: the first failure skips the rest, and the end of make() turns it
 * into a test failure and an empty result. OpenSSL objects are held by owning pointers, so the
 * early exits free them too.
 */
#include "support/loopback_certificate.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace test {
namespace {

// Turns a C free function into a deleter type without state, so the pointers stay as small as raw
// ones.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

// The certificate is passed as both issuer and subject because it signs itself.
bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

std::string pemOf(X509* certificate) {
    Bio out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_X509(out.get(), certificate) != 1) return {};
    char* data = nullptr;
    // The data pointer leads into the BIO's own memory; the bytes are copied into the string
    // before the BIO is freed.
    const long size = BIO_get_mem_data(out.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

bool writeKey(const std::filesystem::path& file, EVP_PKEY* key) {
    // Made owner-only before the key goes in.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = ::fchmod(::fileno(out), 0600) == 0 &&
                         PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closes the file even after a failed write; a failing close counts too, as buffered bytes may
    // not have reached the disk.
    return std::fclose(out) == 0 && written;
}

}  // namespace

LoopbackCertificate LoopbackCertificate::make(const std::filesystem::path& folder) {
    // P-256: made in a millisecond, where an RSA key takes a noticeable part of a second.
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate(X509_new());
    bool ok = key && certificate;
    if (ok) {
        X509* c = certificate.get();
        X509_NAME* name = X509_get_subject_name(c);
        // The order matters. Version value 2 means X.509 v3, which extensions need; the name is
        // filled before it is copied as issuer; the public key is set before the "hash" extension
        // is computed from it; and the signature comes last because it covers everything before
        // it. `name` belongs to the certificate and is not freed.
        ok = X509_set_version(c, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(c), 1) == 1 &&
             X509_gmtime_adj(X509_getm_notBefore(c), -3600) != nullptr &&
             X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600) != nullptr && X509_set_pubkey(c, key.get()) == 1 &&
             X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                        -1, -1, 0) == 1 &&
             X509_set_issuer_name(c, name) == 1 && addExtension(c, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(c, NID_subject_key_identifier, "hash") &&
             addExtension(c, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost") &&
             X509_sign(c, key.get(), EVP_sha256()) > 0;
    }
    LoopbackCertificate out;
    out.certificatePem = ok ? pemOf(certificate.get()) : std::string();
    const std::filesystem::path certificateFile = folder / "loopback.crt";
    const std::filesystem::path keyFile = folder / "loopback.key";
    if (ok && !out.certificatePem.empty()) {
        std::FILE* file = std::fopen(certificateFile.c_str(), "wb");
        ok = file != nullptr &&
             std::fwrite(out.certificatePem.data(), 1, out.certificatePem.size(), file) == out.certificatePem.size();
        // fclose stands first so that a failed write still closes the file.
        if (file != nullptr) ok = std::fclose(file) == 0 && ok;
        ok = ok && writeKey(keyFile, key.get());
    } else {
        ok = false;
    }
    // A failure drops the paths and the PEM text, though a certificate file already written stays
    // in the folder.
    if (!ok) {
        ADD_FAILURE() << "cannot make a loopback TLS certificate in " << folder;
        return {};
    }
    out.certificateFile = certificateFile;
    out.keyFile = keyFile;
    return out;
}

}  // namespace test
