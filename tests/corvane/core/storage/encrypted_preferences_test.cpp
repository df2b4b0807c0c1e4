/*
 * Checks that PrefsCipher turns text into Base64 ciphertext and back, that blank text maps to the
 * empty string, and that malformed stored values, invalid UTF-8 and wrong-sized keys raise
 * PrefsCipherError. EncryptedPreferences is checked to write encrypted keys and encrypted values
 * into a plain in-memory preferences store. It relies on the cipher being deterministic, so a key
 * always encrypts to the same stored key. The session storage and secure-storage service built on
 * EncryptedPreferences are checked to round-trip a session and to report refused writes as a
 * PreferencesError without a stack trace.
 */
#include "corvane/core/storage/encrypted_preferences.h"

#include <gtest/gtest.h>

#include "corvane/core/services/secure_storage/prefs_secure_storage_service.h"
#include "corvane/core/storage/encrypted_supabase_storage.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/in_memory_preferences.h"

namespace corvane {
namespace {

using foundation::runUntilDone;

constexpr const char* kKey = "Tarvolt-Test-Key";

// Expected values from
//   openssl enc -aes-128-ctr -nopad -K <hex of the key> -iv <same> | base64
// on the UTF-8 text padded by hand with PKCS#7.
TEST(PrefsCipher, MatchesOpensslOnHandPaddedInput) {
  const PrefsCipher cipher(kKey);
  struct Case {
    const char* text;
    const char* stored;
  };
  const Case cases[] = {
      {"hello", "fCX4VqFdrtzxM3PGbK2wCQ=="},
      {"0123456789ABCDEF", "JHGmCfpjk+DCATmPJOL+RCZ0sZiRm1Mu4sSAgKbo/cU="},  // a full pad block
      {"tarvolt.tarvolt.installation_id", "YCHmTKE60fmOWQq7CMrPLF8K0vzg5y9fhr3//umRidQ="},
      {"h\xC3\xA9llo \xE2\x9C\x93", "fIM9VqI5hTVmq37LYaC9BA=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Encryption is deterministic for a given key. The preferences test depends on this to find
    // "hello" under a fixed stored key.
    EXPECT_EQ(cipher.encrypt(c.text), c.stored);
    EXPECT_EQ(cipher.decrypt(c.stored), c.text);
  }
}

TEST(PrefsCipher, BlankTextsAreStoredEmpty) {
  const PrefsCipher cipher(kKey);
  // Each of these counts as blank, including the last, which has no ASCII characters.
  for (const char* blank : {"", "   ", "\t\n ", "\xC2\xA0\xE3\x80\x80"}) {
    SCOPED_TRACE(blank);
    EXPECT_EQ(cipher.encrypt(blank), "");
    // Decrypting a blank stored value also returns empty instead of raising an error.
    EXPECT_EQ(cipher.decrypt(blank), "");
  }
  // Whitespace around real text does not make it blank.
  EXPECT_NE(cipher.encrypt(" x "), "");
}

TEST(PrefsCipher, BadStoredValuesAreErrors) {
  const PrefsCipher cipher(kKey);
  struct Case {
    const char* name;
    const char* stored;
  };
  const Case cases[] = {
      {"not Base64", "fCX4VqFdrtzxM3PGbK2w*Q=="},
      {"Base64 without padding", "fCX4VqFdrtzxM3PGbK2wCQ"},
      {"not whole blocks", "fCX4VqFdrtzxM3PG"},
      {"pad byte 0", "VQHVe48X5Ja7eTmMJuf6Ag=="},
      {"pad byte 17", "VQHVe48X5Ja7eTmMJuf6Ew=="},
      {"pad bytes that differ", "VQHVe48X5Ja7eTmMJue5AQ=="},
      {"not UTF-8 after the padding", "60+bNcFZqtj1N3fCaKm0DQ=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each malformed stored value must raise PrefsCipherError, never return text.
    EXPECT_THROW(cipher.decrypt(c.stored), PrefsCipherError);
  }
  // Invalid UTF-8 is refused on the way in as well.
  EXPECT_THROW(cipher.encrypt("\xFF"), PrefsCipherError);
  EXPECT_THROW(PrefsCipher("fifteen chars.."), PrefsCipherError);
  EXPECT_THROW(PrefsCipher("seventeen chars.."), PrefsCipherError);
}

TEST(EncryptedPreferences, StoresEncryptedKeysAndValuesAndReadsThemBack) {
  auto prefs = std::make_shared<platform::InMemoryPreferences>();
  auto encrypted = runUntilDone(EncryptedPreferences::open(prefs, kKey));
  // `open` also registers the result as the shared instance.
  EXPECT_EQ(EncryptedPreferences::instance(), encrypted);

  // A key that was never written reads as nullopt; only a written blank reads as "".
  EXPECT_EQ(encrypted->getString("hello"), std::nullopt);  // never written: nothing, not ""
  EXPECT_TRUE(runUntilDone(encrypted->setString("hello", "first")));
  EXPECT_TRUE(runUntilDone(encrypted->setString("hello", "0123456789ABCDEF")));
  EXPECT_TRUE(runUntilDone(encrypted->setString("spaces", "   ")));
  // Both writes to "hello" land on the same encrypted key, so only "hello" and "spaces" remain.
  ASSERT_EQ(prefs->entries().size(), 2u);  // the second write replaced the first
  // Both the stored key and the stored value are ciphertexts, the same ones listed in the first
  // test.
  EXPECT_EQ(prefs->entries().at("fCX4VqFdrtzxM3PGbK2wCQ=="),
            "JHGmCfpjk+DCATmPJOL+RCZ0sZiRm1Mu4sSAgKbo/cU=");
  EXPECT_EQ(encrypted->getString("hello"), "0123456789ABCDEF");
  // The blank value was stored empty and comes back as "", not as nullopt.
  EXPECT_EQ(encrypted->getString("spaces"), "");

  EXPECT_TRUE(runUntilDone(encrypted->remove("hello")));
  EXPECT_EQ(encrypted->getString("hello"), std::nullopt);

  // Corrupting the stored ciphertext makes the next read throw rather than report the key as
  // missing.
  runUntilDone(prefs->setString("fCX4VqFdrtzxM3PGbK2wCQ==", "garbage!"));
  EXPECT_THROW(encrypted->getString("hello"), PrefsCipherError);
}

TEST(EncryptedSupabaseStorage, KeepsTheSessionUnderItsOwnKey) {
  auto prefs = std::make_shared<platform::InMemoryPreferences>();
  auto encrypted = std::make_shared<EncryptedPreferences>(prefs, kKey);
  EncryptedSupabaseStorage storage(encrypted);
  runUntilDone(storage.initialize());
  EXPECT_FALSE(runUntilDone(storage.hasAccessToken()));
  runUntilDone(storage.persistSession(R"({"access_token":"t"})"));
  EXPECT_TRUE(runUntilDone(storage.hasAccessToken()));
  EXPECT_EQ(runUntilDone(storage.accessToken()), R"({"access_token":"t"})");
  // The session sits in the encrypted preferences under this fixed key, readable through
  // EncryptedPreferences directly.
  EXPECT_EQ(encrypted->getString("supabase.auth.token"), R"({"access_token":"t"})");
  runUntilDone(storage.removePersistedSession());
  EXPECT_EQ(runUntilDone(storage.accessToken()), std::nullopt);

  // Once the underlying preferences refuse writes, the PreferencesError passes through the session
  // storage unchanged.
  prefs->setFailure(platform::InMemoryPreferences::Failure::refusing);
  EXPECT_THROW(runUntilDone(storage.persistSession("{}")), platform::PreferencesError);
}

// A write the preferences refuse (a full disk) is said by them in their own line; the errors
// of the layers above carry no stack trace, so each refusal stays one line in the log.
TEST(EncryptedSupabaseStorage, RefusedWritesFailWithoutAStackTrace) {
  auto prefs = std::make_shared<platform::InMemoryPreferences>();
  auto encrypted = std::make_shared<EncryptedPreferences>(prefs, kKey);
  EncryptedSupabaseStorage session(encrypted);
  PrefsSecureStorageService secure(encrypted);
  prefs->setFailure(platform::InMemoryPreferences::Failure::refusing);
  // Unary + converts each captureless lambda into a plain function pointer, so both share one type
  // and fit in one initializer list.
  for (auto* write : {+[](EncryptedSupabaseStorage&s, PrefsSecureStorageService&) {
                        return s.persistSession("{}");
                      },
                      +[](EncryptedSupabaseStorage&, PrefsSecureStorageService&p) {
                        return p.write("analytics_last_launch_timestamp", "now");
                      }}) {
    try {
      runUntilDone(write(session, secure));
      ADD_FAILURE() << "the refusal was not reported";
    } catch (const platform::PreferencesError& e) {
      EXPECT_TRUE(e.stackTrace().empty()) << e.what();
    }
  }
}

}  // namespace
}  // namespace corvane
