/*
 * Feeds pairing links, with or without an address typed beside them, to `read_inventory_address`
 * and compares the host, port, token and fingerprint it returns, or the exact German error.
 * Accepted and refused inputs stand in two tables, one row for each call, and both build on the
 * shared `kToken` and `kFingerprint`. The last test ties in `certificate_fingerprint_of`, whose
 * output has to pass `is_certificate_fingerprint`, so that a computed fingerprint and one carried
 * in a link have the same form.
 */
#include "core/network/inventory_address.h"

#include <gtest/gtest.h>

#include <string>

namespace trolvin {
namespace {

// A letter rather than a digit, because the refusal table repeats it in upper case to show that
// only lower-case hexadecimal is taken.
const std::string kToken(64, 'a');
// The first pair goes in without a colon and the other 31 with one, which gives 32 byte pairs, the
// length of a SHA-256 hash.
const std::string kFingerprint = [] {
    std::string text = "SHA256:";
    for (int i = 0; i < 32; ++i) text += i == 0 ? "0F" : ":0F";
    return text;
}();

// Puts a slash before the fragment. The row that checks a link without that slash spells its link
// out by hand.
std::string link(const std::string& origin, const std::string& fragment) { return origin + "/#" + fragment; }

TEST(InventoryAddressTest, APairingLinkIsReadWithTheAddressGivenBesideIt) {
    const std::string both = "token=" + kToken + "&fingerprint=" + kFingerprint;
    struct Case {
        std::string link;
        std::string address;
        std::string host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {link("https://werkstatt-pc:8442", both), "", "werkstatt-pc", 8442},
        {link("https://werkstatt-pc", both), "", "werkstatt-pc", 8442},
        {"https://werkstatt-pc:9000#fingerprint=" + kFingerprint + "&token=" + kToken, "", "werkstatt-pc", 9000},
        {link("https://[fe80::1]:8443", both), "", "fe80::1", 8443},
        {link("https://werkstatt-pc:8442", both), "192.168.1.20", "192.168.1.20", 8442},
        {link("https://werkstatt-pc:8442", both), "192.168.1.20:9001", "192.168.1.20", 9001},
        {link("https://werkstatt-pc:8442", both), "[::1]:9002", "::1", 9002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link + " / " + c.address);
        auto read = read_inventory_address(c.link, c.address);
        // Stops at the first row that fails, since the lines below dereference the result.
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->host, c.host);
        EXPECT_EQ(read->port, c.port);
        EXPECT_EQ(read->token, kToken);
        EXPECT_EQ(read->fingerprint, kFingerprint);
    }
}

TEST(InventoryAddressTest, AnythingElseIsRefusedInWordsWithoutTheToken) {
    const std::string token = "token=" + kToken;
    const std::string fingerprint = "fingerprint=" + kFingerprint;
    const std::string both = token + "&" + fingerprint;
    struct Case {
        std::string link;
        std::string address;
        std::string error;
    };
    // The opening words tell which input is at fault: `Der Kopplungslink` for the link, `Die
    // Adresse` for the text beside it. A token of 63 digits and one in upper case get the same
    // message. The 1024 extra characters also spoil the fingerprint, yet the length is what gets
    // reported. In `pc:8442/x` everything after the colon counts as the port, so the port is
    // blamed and not a path.
    const Case cases[] = {
        {"", "", "Der Kopplungslink ist ungültig: er fehlt"},
        {"http://pc:8442/#" + both, "", "Der Kopplungslink ist ungültig: er beginnt nicht mit https://"},
        {"https://pc:8442/", "", "Der Kopplungslink ist ungültig: Token und Fingerabdruck fehlen"},
        {"https://pc:8442/#" + fingerprint, "", "Der Kopplungslink ist ungültig: das Token fehlt"},
        {"https://pc:8442/#" + token, "", "Der Kopplungslink ist ungültig: der Fingerabdruck fehlt"},
        {"https://pc:8442/#token=" + kToken.substr(1) + "&" + fingerprint, "",
         "Der Kopplungslink ist ungültig: das Token ist keine Folge von 64 Hexadezimalziffern"},
        {"https://pc:8442/#token=" + std::string(64, 'A') + "&" + fingerprint, "",
         "Der Kopplungslink ist ungültig: das Token ist keine Folge von 64 Hexadezimalziffern"},
        {"https://pc:8442/#" + both + "&" + token, "", "Der Kopplungslink ist ungültig: das Token steht zweimal darin"},
        {"https://pc:8442/#" + token + "&fingerprint=SHA1:0F", "",
         "Der Kopplungslink ist ungültig: der Fingerabdruck ist kein SHA256-Fingerabdruck"},
        {"https://pc:8442/#" + both + "&x=1", "", "Der Kopplungslink ist ungültig: unbekannter Teil `x`"},
        {"https://user@pc:8442/#" + both, "", "Der Kopplungslink ist ungültig: der Rechnername enthält unerlaubte Zeichen"},
        {"https://pc:8442/api/#" + both, "", "Der Kopplungslink ist ungültig: nach der Adresse folgt ein Pfad"},
        {"https://pc:0/#" + both, "", "Der Kopplungslink ist ungültig: der Port ist keine Zahl von 1 bis 65535"},
        {"https://pc:70000/#" + both, "", "Der Kopplungslink ist ungültig: der Port ist keine Zahl von 1 bis 65535"},
        {"https://[fe80::1/#" + both, "",
         "Der Kopplungslink ist ungültig: die eckige Klammer um die IPv6-Adresse ist nicht geschlossen"},
        {"https://pc:8442/#" + both + std::string(1024, 'x'), "", "Der Kopplungslink ist ungültig: er ist zu lang"},
        {"https://pc:8442/#" + both, "pc:8442/x", "Die Adresse ist ungültig: der Port ist keine Zahl von 1 bis 65535"},
        {"https://pc:8442/#" + both, "a b", "Die Adresse ist ungültig: der Rechnername enthält unerlaubte Zeichen"},
        {"https://pc:8442/#" + both, ":8442", "Die Adresse ist ungültig: der Rechnername fehlt"},
    };
    for (const Case& c : cases) {
        // One link is over a thousand characters long, so the trace shows only its start.
        SCOPED_TRACE(c.link.substr(0, 120) + " / " + c.address);
        auto read = read_inventory_address(c.link, c.address);
        ASSERT_FALSE(read) << read->host;
        EXPECT_EQ(read.error(), c.error);
        // Looks for 16 characters of the token instead of all 64, so that a message quoting just a
        // part of it fails too.
        EXPECT_EQ(read.error().find(kToken.substr(0, 16)), std::string::npos);
    }
}

TEST(InventoryAddressTest, ACertificatesFingerprintIsWrittenAsTheLinkCarriesIt) {
    // SHA-256 of "abc".
    EXPECT_EQ(certificate_fingerprint_of("abc"),
              "SHA256:BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:F2:00:15:AD");
    EXPECT_TRUE(is_certificate_fingerprint(certificate_fingerprint_of("abc")));
    // Dropping three characters leaves `256:BA:…`: the hash is still whole, but without the full
    // `SHA256:` prefix it is no fingerprint.
    EXPECT_FALSE(is_certificate_fingerprint(certificate_fingerprint_of("abc").substr(3)));
}

}  // namespace
}  // namespace trolvin
