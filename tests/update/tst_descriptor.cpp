/*
 * Checks the plain functions that read the update descriptor, compare a published version with the
 * running one, word the offer to upgrade, and cut text for display. Each test slot with a _data
 * partner runs once per row added there; QFETCH takes that row's inputs and QTEST compares the
 * result with the named column. The rows pin down edge cases: missing or misplaced tags, letter
 * case, white space, malformed version numbers and cuts that fall inside a pair of surrogates.
 */
#include "update/Descriptor.h"

#include <QtTest>

using namespace tavix::descriptor;

// QtTest runs every private slot as a test and feeds each slot named X from the rows that X_data
// adds, in the order they are added.
class tst_Descriptor : public QObject
{
    Q_OBJECT

private slots:
    void tags();
    void returnValue_data();
    void returnValue();
    void readsTheThreeElements_data();
    void readsTheThreeElements();
    void currentVersion_data();
    void currentVersion();
    void message_data();
    void message();
    void shownPart_data();
    void shownPart();
};

// The tag helpers only wrap the name in angle brackets, with a slash for the end tag; returnValue
// searches for exactly these strings.
void tst_Descriptor::tags()
{
    QCOMPARE(startTag("Free"), QString("<Free>"));
    QCOMPARE(endTag("Free"), QString("</Free>"));
}

// Rows fix how returnValue finds the text between an opening and a closing tag, matched without
// regard to letter case, and what it returns when either tag is missing.
void tst_Descriptor::returnValue_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("element") << "<a><Free>Yes</Free></a>"
                             << "Free"
                             << "Yes";
    QTest::newRow("blanks and line breaks kept") << "<Free> Yes\r\n</Free>"
                                                 << "Free"
                                                 << " Yes\r\n";
    QTest::newRow("empty element") << "<Free></Free>"
                                   << "Free"
                                   << "";
    QTest::newRow("tags in other letter case") << "<FREE>Yes</free>"
                                               << "Free"
                                               << "Yes";
    QTest::newRow("first occurrence counts") << "<v>1</v><v>2</v>"
                                             << "v"
                                             << "1";
    // The closing tag is searched only after the opening one, so an earlier stray closing tag is
    // passed over.
    QTest::newRow("closing tag before the opening one is skipped") << "</v><v>3</v>"
                                                                   << "v"
                                                                   << "3";
    QTest::newRow("anywhere in the document")
        << "<?xml version=\"1.0\"?>\n<Update><Description>New\nthings</Description>"
           "<CurrentVersion>2.0.1</CurrentVersion></Update>"
        << "CurrentVersion"
        << "2.0.1";
    QTest::newRow("entities and markup left alone") << "<d>&lt;b&gt; <![CDATA[x]]></d>"
                                                    << "d"
                                                    << "&lt;b&gt; <![CDATA[x]]>";
    // With attributes there is no exact "<Free>" in the document, so the fallback start applies:
    // index 5 from 0 is the blank after "Free", which gives ' x="1">Yes'.
    QTest::newRow("tag with attributes is not the tag") << "<Free x=\"1\">Yes</Free>"
                                                        << "Free"
                                                        << " x=\"1\">Yes";
    // An opening tag with no closing tag after it yields an empty result, even though a closing
    // tag comes earlier.
    QTest::newRow("no closing tag after the opening one") << "</Free><Free>Yes"
                                                          << "Free"
                                                          << "";
    QTest::newRow("no tags at all") << "<html>Not found</html>"
                                    << "CurrentVersion"
                                    << "";
    QTest::newRow("empty document") << ""
                                    << "Free"
                                    << "";
    // Without an opening tag the text starts at the tag's length, counted from 1.
    QTest::newRow("no opening tag") << "abcdefgh</Free>"
                                    << "Free"
                                    << "fgh";
    // The start falls at index 5 from 0, the 'r' inside the first "</Free>"; that closing tag
    // begins before the start, so the search stops at the second one and "ree>cdefgh" is returned.
    QTest::newRow("no opening tag, closing tag too early") << "ab</Free>cdefgh</Free>"
                                                           << "Free"
                                                           << "ree>cdefgh";
    // The closing tag begins exactly at the fallback start, index 5 from 0, so the text between is
    // empty.
    QTest::newRow("no opening tag, closing tag right there") << "abcde</Free>"
                                                             << "Free"
                                                             << "";
    // Nothing follows the opening tag, so no closing tag is found and the result is empty.
    QTest::newRow("opening tag ends the document") << "<Free>"
                                                   << "Free"
                                                   << "";
}

void tst_Descriptor::returnValue()
{
    QFETCH(QString, document);
    QFETCH(QString, name);
    QTEST(tavix::descriptor::returnValue(document, name), "value");
}

// Rows fix how readDescriptor fills its three fields. Free is true only for the exact word yes in
// any letter case, with no white space allowed. The version loses white space at both ends, and
// the description keeps everything.
void tst_Descriptor::readsTheThreeElements_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("free");

    QTest::newRow("all three") << "<CurrentVersion>2.1</CurrentVersion><Free>Yes</Free>"
                                  "<Description>Faster <b>printing</b></Description>"
                               << "2.1"
                               << "Faster <b>printing</b>" << true;
    QTest::newRow("free in capitals") << "<Free>YES</Free>"
                                      << ""
                                      << "" << true;
    QTest::newRow("free in small letters") << "<free>yes</free>"
                                           << ""
                                           << "" << true;
    // A single leading blank makes Free false, so the Free text is compared untrimmed.
    QTest::newRow("blank before yes") << "<Free> yes</Free>"
                                      << ""
                                      << "" << false;
    QTest::newRow("line break after yes") << "<Free>Yes\n</Free>"
                                          << ""
                                          << "" << false;
    QTest::newRow("other word") << "<Free>No</Free>"
                                << ""
                                << "" << false;
    QTest::newRow("none of them") << "<html><body>Not Found</body></html>"
                                  << ""
                                  << "" << false;
    // A descriptor laid out by hand or by a formatter: white space around the
    // version is not part of it; the other two elements stay as written.
    QTest::newRow("pretty-printed")
        << "<Update>\n  <CurrentVersion>\n    1.0.0\n  </CurrentVersion>\n"
           "  <Description>\n    Faster.\n  </Description>\n"
           "  <Free>\n    Yes\n  </Free>\n</Update>"
        << "1.0.0"
        << "\n    Faster.\n  " << false;
    QTest::newRow("version between tabs and CR LF") << "<CurrentVersion>\t2.1\r\n</CurrentVersion>"
                                                    << "2.1"
                                                    << "" << false;
    // Only the ends are trimmed: inner blanks stay, so " 2 .1 " reads as "2 .1".
    QTest::newRow("blanks inside the version kept") << "<CurrentVersion> 2 .1 </CurrentVersion>"
                                                    << "2 .1"
                                                    << "" << false;
}

void tst_Descriptor::readsTheThreeElements()
{
    QFETCH(QString, document);
    const UpdateDescriptor read = readDescriptor(document);
    QTEST(read.version, "version");
    QTEST(read.description, "description");
    QTEST(read.free, "free");
}

// Rows fix isCurrentVersion: the published text is split at dots and only the first three fields
// count. Each field reads its leading digits, and a field that is missing, empty or has no digits
// reads 0. The result is true only when all three match.
void tst_Descriptor::currentVersion_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("bug");
    QTest::addColumn<bool>("current");

    QTest::newRow("same") << "1.2.3" << 1 << 2 << 3 << true;
    QTest::newRow("fourth part ignored") << "1.2.3.9" << 1 << 2 << 3 << true;
    QTest::newRow("missing third part reads 0") << "1.2" << 1 << 2 << 0 << true;
    QTest::newRow("missing third part is not 3") << "1.2" << 1 << 2 << 3 << false;
    QTest::newRow("only the major part") << "3" << 3 << 0 << 0 << true;
    QTest::newRow("newer bug version") << "1.2.4" << 1 << 2 << 3 << false;
    // Any mismatch counts as not current, so an older published version is reported just like a
    // newer one.
    QTest::newRow("older version is offered too") << "1.1.9" << 1 << 2 << 3 << false;
    QTest::newRow("newer major") << "2.2.3" << 1 << 2 << 3 << false;
    // Only leading digits are read: "2b" reads 2 and "3rc1" reads 3.
    QTest::newRow("letters after the number") << "1.2b.3rc1" << 1 << 2 << 3 << true;
    QTest::newRow("leading zeros") << "01.002.3" << 1 << 2 << 3 << true;
    QTest::newRow("field without a number reads 0") << "1.x.3" << 1 << 0 << 3 << true;
    QTest::newRow("empty field reads 0") << "1..3" << 1 << 0 << 3 << true;
    QTest::newRow("empty version is 0.0.0") << "" << 0 << 0 << 0 << true;
    QTest::newRow("empty version is not 1.0.0") << "" << 1 << 0 << 0 << false;
    // A blank before the digits is skipped, so " 2" still reads 2.
    QTest::newRow("blank before a number") << " 1. 2. 3" << 1 << 2 << 3 << true;
    QTest::newRow("line break in the version") << "1.2.3\n" << 1 << 2 << 3 << true;
    // A field too large for an int must not come out as 3, so this version is never taken as
    // current.
    QTest::newRow("huge number") << "1.2.99999999999999999999" << 1 << 2 << 3 << false;
}

void tst_Descriptor::currentVersion()
{
    QFETCH(QString, published);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, bug);
    QTEST(isCurrentVersion(published, major, minor, bug), "current");
}

// Rows fix the exact wording of the offer. The published and running versions are inserted as
// given, and the free flag chooses between the free-upgrade sentence and the paid one that offers
// the trial version.
void tst_Descriptor::message_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("free");
    QTest::addColumn<QString>("text");

    QTest::newRow("free") << "2.0.1" << true
                          << "Version 2.0.1 is now available. (You are using version 1.4.) "
                             "This is a free upgrade. Would you like to automatically download "
                             "this update (using your web browser)?";
    QTest::newRow("paid") << "2.0.1" << false
                          << "Version 2.0.1 is now available. (You are using version 1.4.) "
                             "This is a paid upgrade. Would you like to automatically download "
                             "the trial version (using your web browser)?";
    // An empty version is inserted as is, which leaves two blanks after "Version".
    QTest::newRow("empty version") << "" << false
                                   << "Version  is now available. (You are using version 1.4.) "
                                      "This is a paid upgrade. Would you like to automatically "
                                      "download the trial version (using your web browser)?";
}

void tst_Descriptor::message()
{
    QFETCH(QString, version);
    QFETCH(bool, free);
    QTEST(newVersionMessage(version, "1.4", free), "text");
}

// Rows fix how shownPart limits text to ShownLength QChars. Text at or under the bound comes back
// whole. Longer text is cut to the bound and the ellipsis is appended, whatever the total length
// or kind of character.
void tst_Descriptor::shownPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString ellipsis(QChar(0x2026));
    const QString full(ShownLength, u'a');
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // one character, two QChars
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("short") << "2.0.1"
                           << "2.0.1";
    QTest::newRow("at the bound, whole") << full << full;
    QTest::newRow("one over, cut") << full + "b" << full + ellipsis;
    QTest::newRow("far over, cut") << full + QString(1000000, u'b') << full + ellipsis;
    QTest::newRow("line breaks count as characters")
        << QString(ShownLength + 5, u'\n') << QString(ShownLength, u'\n') + ellipsis;
    // The pair takes indices ShownLength - 1 and ShownLength, so a cut at the bound would split
    // it; the whole pair is dropped instead, leaving ShownLength - 1 QChars before the ellipsis.
    QTest::newRow("pair of surrogates across the cut kept whole")
        << full.left(ShownLength - 1) + clef + "c" << full.left(ShownLength - 1) + ellipsis;
    // Here the pair takes the last two places before the bound, so it is kept whole, and the extra
    // "c" still triggers the ellipsis.
    QTest::newRow("pair of surrogates ending at the bound")
        << full.left(ShownLength - 2) + clef + "c" << full.left(ShownLength - 2) + clef + ellipsis;
}

void tst_Descriptor::shownPart()
{
    QFETCH(QString, text);
    QTEST(tavix::descriptor::shownPart(text), "shown");
}

// The functions tested need no application object or event loop, so the test main creates none.
QTEST_APPLESS_MAIN(tst_Descriptor)
#include "tst_descriptor.moc"
