#include "packager/keys/signing_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "packager/keys/public_key.h"
#include "packager/report/findings.h"
#include "tests/harness/child_process.h"
#include "tests/harness/temp_dir.h"
#include "tests/packager/openssl.h"

namespace quillory::pack {
namespace {

namespace fs = std::filesystem;
using testing::madeKey;
using testing::openssl;
using testing::readFile;
using testing::runChild;
using testing::TempDir;
using testing::writeFile;

std::string errorOf(const std::string& path) {
  try {
    SigningKey::load(path);
  } catch (const PackError& e) {
    return e.what();
  }
  return "";
}

TEST(SigningKey, IsReadByOtherTools) {
  TempDir dir;
  const SigningKey key = SigningKey::generate(2048);
  writeFile(dir / "key.pem", key.privatePem());
  EXPECT_NE(openssl({"rsa", "-in", dir / "key.pem", "-check", "-noout"}).out.find("RSA key ok"),
            std::string::npos);
  openssl({"rsa", "-in", dir / "key.pem", "-pubout", "-outform", "DER", "-out", dir / "public"});
  EXPECT_EQ(key.publicDer(), readFile(dir / "public"));
  EXPECT_EQ(key.publicHex(), toHex(readFile(dir / "public")));
  EXPECT_EQ(key.modulusBytes(), 256);
}

TEST(SigningKey, WritesWhatOpensslWrites) {
  TempDir dir;
  const std::string pem = SigningKey::load(madeKey()).privatePem();
  EXPECT_EQ(pem, openssl({"rsa", "-in", madeKey(), "-traditional"}).out);
  EXPECT_EQ(SigningKey::load(madeKey()).publicPem(),
            openssl({"rsa", "-in", madeKey(), "-pubout"}).out);
}

TEST(SigningKey, IsMadeOfTheLengthThatIsAskedForWithTheUsualExponent) {
  TempDir dir;
  const SigningKey key = SigningKey::generate(1024);
  EXPECT_EQ(key.modulusBytes(), 128);
  writeFile(dir / "key.pem", key.privatePem());
  EXPECT_NE(openssl({"rsa", "-in", dir / "key.pem", "-noout", "-text"})
                .out.find("publicExponent: 65537 (0x10001)"),
            std::string::npos);
  EXPECT_NE(SigningKey::generate(1024).publicDer(), key.publicDer());
}

TEST(SigningKey, IsNotThePublicHalfUnderThePrivateName) {
  TempDir dir;
  openssl({"rsa", "-in", madeKey(), "-RSAPublicKey_out", "-outform", "DER", "-out", dir / "der"});
  writeFile(dir / "half", "-----BEGIN RSA PRIVATE KEY-----\n" +
                              openssl({"base64", "-in", dir / "der"}).out +
                              "-----END RSA PRIVATE KEY-----\n");
  EXPECT_EQ(errorOf(dir / "half"), "is the public half of a key");
}

TEST(SigningKey, ReadsKeysOfOtherTools) {
  TempDir dir;
  openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
           dir / "pkcs8.pem"});
  openssl({"rsa", "-in", dir / "pkcs8.pem", "-traditional", "-out", dir / "pkcs1.pem"});
  ASSERT_NE(readFile(dir / "pkcs8.pem").find("BEGIN PRIVATE KEY"), std::string::npos);
  ASSERT_NE(readFile(dir / "pkcs1.pem").find("BEGIN RSA PRIVATE KEY"), std::string::npos);
  EXPECT_EQ(SigningKey::load(dir / "pkcs8.pem").publicDer(),
            SigningKey::load(dir / "pkcs1.pem").publicDer());
}

TEST(SigningKey, SaysWhyAFileIsNoKey) {
  TempDir dir;
  writeFile(dir / "text", "hello");
  EXPECT_EQ(errorOf(dir / "text"), "is not a key in PEM format");
  writeFile(dir / "damaged",
            "-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n");
  EXPECT_EQ(errorOf(dir / "damaged"), "the key cannot be read; only RSA keys can sign archives");
  openssl({"rsa", "-in", madeKey(), "-pubout", "-out", dir / "public"});
  EXPECT_EQ(errorOf(dir / "public"), "holds \"PUBLIC KEY\" and not an RSA private key");
  openssl(
      {"rsa", "-in", madeKey(), "-aes128", "-passout", "pass:secret", "-out", dir / "encrypted"});
  EXPECT_EQ(errorOf(dir / "encrypted"), "the key is encrypted, and a pass phrase is not asked for");
  openssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", dir / "ec"});
  EXPECT_EQ(errorOf(dir / "ec"), "holds \"EC PRIVATE KEY\" and not an RSA private key");
  EXPECT_EQ(errorOf(dir / "none"), "cannot be opened: No such file or directory");
}

TEST(SigningKey, IsFoundDamagedWhenItIsReadAndNotWhenItSigns) {
  TempDir dir;
  openssl({"rsa", "-in", madeKey(), "-traditional", "-outform", "DER", "-out", dir / "der"});
  const std::string der = readFile(dir / "der");
  // One bit of the modulus, and of both primes.
  for (const std::size_t at : {100u, 700u, 850u}) {
    std::string changed = der;
    changed[at] = static_cast<char>(changed[at] ^ 4);
    writeFile(dir / "changed", changed);
    writeFile(dir / "key", "-----BEGIN RSA PRIVATE KEY-----\n" +
                               openssl({"base64", "-in", dir / "changed"}).out +
                               "-----END RSA PRIVATE KEY-----\n");
    EXPECT_EQ(errorOf(dir / "key"),
              "the key is damaged: what it signs does not hold under its own public half")
        << at;
  }
}

TEST(SigningKey, CutAnywhereIsAnErrorAndNothingWorse) {
  TempDir dir;
  const std::string pem = readFile(madeKey());
  for (std::size_t length = 0; length + 40 < pem.size(); length += 7) {
    writeFile(dir / "cut", pem.substr(0, length) + "\n-----END RSA PRIVATE KEY-----\n");
    EXPECT_NE(errorOf(dir / "cut"), "") << length;
  }
}

TEST(Sign, GivesWhatTheLauncherVerifies) {
  const SigningKey key = SigningKey::load(madeKey());
  const PublicKey other = PublicKey::fromHex(SigningKey::generate(2048).publicHex(), "test");
  const PublicKey same = PublicKey::fromHex(key.publicHex(), "test");
  Digest digest{};
  digest[0] = 7;
  const std::string signature = key.sign(digest, Salt::kRandom);
  EXPECT_TRUE(same.verifies(signature, digest));
  EXPECT_FALSE(other.verifies(signature, digest));
  EXPECT_FALSE(same.verifies(signature.substr(1), digest));
  EXPECT_FALSE(same.verifies("", digest));
  digest[63] ^= 1;
  EXPECT_FALSE(same.verifies(signature, digest));
}

TEST(Sign, RefusesAKeyThatIsTooShortForThePadding) {
  TempDir dir;
  openssl({"genrsa", "-traditional", "-out", dir / "short.pem", "1024"});
  const SigningKey key = SigningKey::load(dir / "short.pem");
  EXPECT_LT(key.modulusBytes(), kSmallestModulus);
  EXPECT_THROW(key.sign({}, Salt::kRandom), PackError);
}

// The salt in a signature, taken out of it by a script with other crypto libraries.
std::string saltOf(const std::string& signature) {
  TempDir dir;
  writeFile(dir / "signature", signature);
  const testing::ChildResult result =
      runChild({"/usr/bin/python3", QUILLORY_SIGNATURE_SALT, madeKey(), dir / "signature"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  return result.out;
}

TEST(Sign, DerivesTheSaltFromTheDigest) {
  const SigningKey key = SigningKey::load(madeKey());
  const std::string one = saltOf(key.sign(Digest{1}, Salt::kDerived));
  EXPECT_EQ(one.size(), 2 * 64u + 1) << one;
  EXPECT_EQ(saltOf(key.sign(Digest{1}, Salt::kDerived)), one);
  EXPECT_NE(saltOf(key.sign(Digest{2}, Salt::kDerived)), one);
  EXPECT_NE(saltOf(key.sign(Digest{1}, Salt::kRandom)), one);
}

TEST(Fingerprint, SeparatesPairsOfDigits) {
  EXPECT_EQ(fingerprint("abc"),
            "ba:78:16:bf:8f:01:cf:ea:41:41:40:de:5d:ae:22:23:"
            "b0:03:61:a3:96:17:7a:9c:b4:10:ff:61:f2:00:15:ad");
}

TEST(ToHex, IsInLowerCase) {
  EXPECT_EQ(toHex(std::string_view("\0\x1f\xab\xff", 4)), "001fabff");
  EXPECT_EQ(toHex(""), "");
}

TEST(IsReadableByOthers, IsFalseForAFileThatIsNotThere) {
  EXPECT_FALSE(isReadableByOthers("/nonexistent/key"));
}

TEST(Fingerprint, IsTheSha256OfThePublicKey) {
  TempDir dir;
  openssl({"rsa", "-in", madeKey(), "-pubout", "-outform", "DER", "-out", dir / "der"});
  const std::string sum = runChild({"sha256sum", dir / "der"}).out.substr(0, 64);
  std::string plain = PublicKey::load(madeKey()).fingerprint();
  plain.erase(std::remove(plain.begin(), plain.end(), ':'), plain.end());
  EXPECT_EQ(plain, sum);
}

TEST(IsReadableByOthers, LooksAtGroupAndOthers) {
  TempDir dir;
  writeFile(dir / "key", "x");
  for (const auto& [mode, expected] : {std::pair{0600, false}, {0640, true}, {0604, true}}) {
    fs::permissions(dir / "key", fs::perms(mode));
    EXPECT_EQ(isReadableByOthers(dir / "key"), expected) << mode;
  }
}

}  // namespace
}  // namespace quillory::pack
