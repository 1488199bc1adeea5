#include "update/system_proxies.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/harness/http_server.h"
#include "tests/harness/scoped_replace.h"
#include "update/curl_transport.h"
#include "update/fetch.h"

namespace quillory::testing {
namespace {

using ::testing::ElementsAre;
using update::isForSystemProxies;
using update::Proxies;
using update::proxyCalls;
using update::proxyOf;

constexpr const char* kVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                      "ALL_PROXY"};

// What the system is asked for, and what it answers.
std::vector<std::string> asked;
Proxies answers;

class SystemProxies : public ::testing::Test {
 protected:
  SystemProxies() {
    for (const char* const name : kVariables) unsetenv(name);
    asked.clear();
    server_.answer("/x", answerFile("by proxy"));
  }
  ~SystemProxies() override {
    for (const char* const name : kVariables) unsetenv(name);
  }
  std::string get(const std::string& url) {
    return update::fetchText(*transport_, url, 1000, "").bytes;
  }
  std::string deadProxy() const { return "http://127.0.0.1:1"; }

  HttpServer server_;
  std::unique_ptr<update::Transport> transport_ = update::makeCurlTransport();
  ScopedReplace<decltype(proxyCalls.proxiesFor)> calls_{proxyCalls.proxiesFor,
                                                        +[](const std::string& url) {
                                                          asked.push_back(url);
                                                          return answers;
                                                        }};
};

TEST(ProxyOf, TakesWhatALibraryOfTheSystemSays) {
  const std::pair<const char*, const char*> cases[] = {
      {"direct://", "direct"},
      {"http://proxy.example:3128", "http://proxy.example:3128"},
      {"https://user:word@proxy.example", "https://user:word@proxy.example"},
      {"socks://proxy.example:1080", "socks5h://proxy.example:1080"},
      {"socks5://proxy.example", "socks5h://proxy.example"},
      {"socks4://[::2]:1", "socks4://[::2]:1"},
      {"wpad://", ""},
      {"pac+http://proxy.example/script", ""},
      {"http://", ""},
      {"http://:3128", ""},
      {"proxy.example", ""},
      {"", ""}};
  for (const auto& [answer, proxy] : cases) EXPECT_EQ(proxyOf(answer), proxy) << answer;
}

TEST_F(SystemProxies, AreAskedForWhereTheEnvironmentSaysNothing) {
  const auto isAsked = [](const char* variable, const char* url) {
    setenv(variable, "", 1);
    const bool is = isForSystemProxies(url);
    unsetenv(variable);
    return is;
  };
  for (const char* url : {"http://app.example/x", "https://app.example/x"}) {
    EXPECT_TRUE(isForSystemProxies(url));
    EXPECT_FALSE(isAsked("all_proxy", url));
    EXPECT_FALSE(isAsked("ALL_PROXY", url));
    EXPECT_TRUE(isAsked("HTTP_PROXY", url)) << "which nobody believes";
  }
  EXPECT_FALSE(isAsked("http_proxy", "http://app.example/"));
  EXPECT_TRUE(isAsked("http_proxy", "https://app.example/"));
  EXPECT_FALSE(isAsked("https_proxy", "https://app.example/"));
  EXPECT_FALSE(isAsked("HTTPS_PROXY", "https://app.example/"));
  for (const char* url : {"http://localhost:80/", "http://127.0.0.1/", "http://user@127.1:8/x",
                          "http://[::1]:80/", "file:///tmp/"})
    EXPECT_FALSE(isForSystemProxies(url)) << url;
  EXPECT_TRUE(isForSystemProxies("http://localhost.example/"));
}

TEST_F(SystemProxies, AreTaken) {
  answers = {server_.url("")};
  EXPECT_EQ(get("http://app.test/x"), "by proxy");
  EXPECT_EQ(get("http://app.test/x?again"), "by proxy");
  EXPECT_THAT(server_.targets(), ElementsAre("http://app.test/x", "http://app.test/x?again"));
  EXPECT_THAT(asked, ElementsAre("http://app.test/")) << "once a server";
}

TEST_F(SystemProxies, AreTriedInTheirOrder) {
  answers = {deadProxy(), server_.url("")};
  EXPECT_EQ(get("http://app.test/x"), "by proxy");
}

TEST_F(SystemProxies, MayBeNone) {
  answers = {"direct"};
  EXPECT_EQ(update::fetchText(*transport_, "http://one.invalid/x", 1000, "").result.end,
            update::TransferEnd::kUnreachable);
  EXPECT_THAT(server_.targets(), ElementsAre());
}

TEST_F(SystemProxies, AreNotForAServerOnThisMachine) {
  answers = {deadProxy()};
  EXPECT_EQ(get(server_.url("/x")), "by proxy");
  EXPECT_THAT(asked, ElementsAre());
}

TEST_F(SystemProxies, ComeBehindTheEnvironment) {
  answers = {deadProxy()};
  setenv("http_proxy", server_.url("").c_str(), 1);
  EXPECT_EQ(get("http://app.test/x"), "by proxy");
  EXPECT_THAT(asked, ElementsAre());
}

// Where a redirect leads, another proxy may be the one.
TEST_F(SystemProxies, AreAskedForAgainWhereARedirectLeads) {
  answers = {server_.url("")};
  server_.answer("/from", answerRedirect("http://other.test/x"));
  EXPECT_EQ(get("http://app.test/from"), "by proxy");
  EXPECT_THAT(asked, ElementsAre("http://app.test/", "http://other.test/"));
}

}  // namespace
}  // namespace quillory::testing
