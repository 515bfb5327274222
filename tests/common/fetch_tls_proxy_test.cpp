// The fetch against what only the Linux build's tests can set up: a TLS server with a
// certificate of its own (OpenSSL, cpp-httplib) and a proxy taken from the environment.
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "common/fetch.h"
#include "tests/common/fetch_fixture.h"
#include "tests/support/scripted_server.h"

namespace orvane {
namespace {

using namespace fetch_test;
namespace Reply = test::Reply;

struct SelfSigned {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// A certificate for 127.0.0.1 that no authority signed.
bool make_self_signed(SelfSigned& out) {
  out.key = EVP_EC_gen("P-256");
  out.cert = X509_new();
  if (!out.key || !out.cert) return false;
  X509_set_version(out.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(out.cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(out.cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(out.cert), 3600);
  X509_NAME* name = X509_get_subject_name(out.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(out.cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, out.cert, out.cert, nullptr, nullptr, 0);
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
  if (!san) return false;
  X509_add_ext(out.cert, san, -1);
  X509_EXTENSION_free(san);
  X509_set_pubkey(out.cert, out.key);
  return X509_sign(out.cert, out.key, EVP_sha256()) > 0;
}

TEST_F(FetchTest, SelfSignedCertificateIsRefused) {
  SelfSigned identity;
  ASSERT_TRUE(make_self_signed(identity));
  httplib::SSLServer tls(identity.cert, identity.key);
  ASSERT_TRUE(tls.is_valid());
  std::atomic<int> served{0};
  tls.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    res.set_content("secret", "text/plain");
  });
  const int port = tls.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread runner([&] { tls.listen_after_bind(); });

  const Timed got = timed_fetch(https_url(static_cast<std::uint16_t>(port)));
  tls.stop();
  runner.join();
  EXPECT_FALSE(got.result.arrived);
  EXPECT_EQ(got.result.text, "");
  EXPECT_EQ(served.load(), 0);
  EXPECT_LT(got.elapsed, 10s);
}

// ---- Proxy from the environment

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }

 private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

TEST_F(FetchTest, ProxyFromEnvironmentIsNotAskedForKeepAlive) {
  ScopedEnv proxy("http_proxy", m_server.base_url().c_str());
  ScopedEnv no_proxy_lower("no_proxy", "");
  ScopedEnv no_proxy_upper("NO_PROXY", "");
  m_server.set_default(Reply::ok("via proxy"));
  EXPECT_EQ(fetch_page_text("http://host.invalid/page?x=1"), "via proxy");
  const auto requests = m_server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].raw, std::string("GET http://host.invalid/page?x=1 HTTP/1.0\r\n") +
                                 "Host: host.invalid\r\nUser-Agent: " + kAgent +
                                 "\r\nAccept: */*\r\n\r\n");
}

}  // namespace
}  // namespace orvane
