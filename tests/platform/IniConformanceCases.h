#pragma once

#include "Cp1250.h"
#include "Utf16File.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// What every private-profile backend must do with real files: the Windows profile functions
// and our engine alike. Reads (and what a read gives back after each write) hold for every
// backend; the bytes of the file afterwards are our engine's own layout.

struct IniRead
{
    std::string section;
    std::string key;
    std::string defaultValue;
    std::string expected;
};

struct IniWrite
{
    std::string section;
    std::string key;
    std::string value;
};

using IniOperation = std::variant<IniRead, IniWrite>;

struct IniCase
{
    std::string name;
    // The file's bytes before the first operation; nullopt: there is no file.
    std::optional<std::string> before;
    std::vector<IniOperation> operations;
    // The file's bytes after the last operation; nullopt: not compared.
    std::optional<std::string> after;
    // Where Wine, under which the Windows functions are tested on Linux, reads otherwise than
    // Windows: what each does. The case holds what Windows does, as the companion reads the files
    // there; it is skipped against the Windows functions when they run under Wine.
    std::string wineDiffers;
};

namespace IniCases {

using namespace std::string_literals;

// "Jméno počítače v hlavičce" and "Databáze" in code page 1250.
inline const std::string kComputerNameKey = "Jméno počítače v hlavičce"_cp1250;
inline const std::string kDatabase = "Databáze"_cp1250;
inline const std::string kDatabaseUpper = "DATABÁZE"_cp1250;
inline const std::string kComputerNameKeyUpper = "JMÉNO POČÍTAČE V HLAVIČCE"_cp1250;

inline const std::string kRealisticFile = "; Settings of the companion\r\n"
                                          "\r\n"
                                          "[Ini]\r\n"
                                          "Adresa = data\\DB.ini\r\n"
                                          "Passw=\r\n"
                                          "Bin\t=\t1  \r\n"
                                          "# not a comment=x\r\n" +
                                          kComputerNameKey +
                                          "=0\r\n"
                                          "Bin=2\r\n"
                                          "\r\n"
                                          "[" +
                                          kDatabase +
                                          "]\r\n"
                                          "   Host   =   server.local  ; main\r\n"
                                          ";User=old\r\n"
                                          "User=\"  admin  \"\r\n"
                                          "\r\n"
                                          "[Ini]\r\n"
                                          "Sekce=Second\r\n";

inline std::string WithTargetedValue(const std::string& from, const std::string& to)
{
    std::string content = kRealisticFile;
    content.replace(content.find(from), from.size(), to);
    return content;
}

inline const std::vector<IniCase>& All()
{
    static const std::vector<IniCase> cases = {
        // Reading.
        {"MissingFileGivesDefaults", std::nullopt, {IniRead{"S", "k", "dflt", "dflt"}}, {}, {}},
        {"BlanksAroundNamesAndValuesAreTrimmed",
         "[S]\r\n  key1  =  value1  \r\n\tkey2\t=\tvalue2\t\r\n",
         {IniRead{"S", "key1", "", "value1"}, IniRead{"S", "key2", "", "value2"},
          IniRead{"  S  ", "  key1  ", "", "value1"}},
         {},
         {}},
        {"OnePairOfMatchingOuterQuotesIsRemoved",
         "[S]\r\nq1=\"quoted value\"\r\nq2='single'\r\nq3=\"  padded  \"\r\n"
         "q4=\"unbalanced\r\nq5='mixed\"\r\nq6=a \"mid\" b\r\nq7=\"a\"b\"\r\nq8= \"x\" \r\n"
         "q9=\"\r\nq10=\"\"\r\n",
         {IniRead{"S", "q1", "", "quoted value"}, IniRead{"S", "q2", "", "single"},
          IniRead{"S", "q3", "", "  padded  "}, IniRead{"S", "q4", "", "\"unbalanced"},
          IniRead{"S", "q5", "", "'mixed\""}, IniRead{"S", "q6", "", "a \"mid\" b"},
          IniRead{"S", "q7", "", "a\"b"}, IniRead{"S", "q8", "", "x"}, IniRead{"S", "q9", "", "\""},
          IniRead{"S", "q10", "dflt", ""}},
         {},
         {}},
        {"ValueIsEverythingAfterTheFirstEquals",
         "[S]\r\nempty=\r\nblank=   \r\ncomment=v ;text\r\nequals=a=b=c\r\n",
         {IniRead{"S", "empty", "dflt", ""}, IniRead{"S", "blank", "dflt", ""},
          IniRead{"S", "comment", "", "v ;text"}, IniRead{"S", "equals", "", "a=b=c"}},
         {},
         {}},
        {"SemicolonLinesAreCommentsHashLinesAreNot",
         "[S]\r\n;key=x\r\n  ;indented=x\r\n#key=y\r\nno equals sign\r\nafter=z\r\n",
         {IniRead{"S", "key", "dflt", "dflt"}, IniRead{"S", "indented", "dflt", "dflt"},
          IniRead{"S", "#key", "", "y"}, IniRead{"S", "no equals sign", "dflt", "dflt"},
          IniRead{"S", "after", "", "z"}},
         {},
         {}},
        {"SemicolonLineHoldsNoKeyAtAll",
         "[S]\r\n;key=x\r\n",
         {IniRead{"S", ";key", "dflt", "dflt"}},
         {},
         "Windows: the line is a comment; Wine: a key named \";key\". No name dbsetup reads or "
         "writes starts with ';'"},
        {"SectionHeaders",
         "[ Name1 ]\r\na=1\r\n  [Name2]\r\nb=2\r\n[Name3] ; text\r\nc=3\r\n",
         {IniRead{"Name1", "a", "", "1"}, IniRead{"Name2", "b", "", "2"},
          IniRead{"Name3", "c", "", "3"}},
         {},
         {}},
        {"HeaderNameEndsAtTheFirstBracket",
         "[In]ner]\r\nd=4\r\n[A]B]\r\nHost=h\r\n",
         {IniRead{"In", "d", "", "4"}, IniRead{"In]ner", "d", "dflt", "dflt"},
          IniRead{"A", "Host", "", "h"}, IniWrite{"a", "Host", "n"}, IniRead{"A", "Host", "", "n"}},
         "[In]ner]\r\nd=4\r\n[A]B]\r\nHost=n\r\n",
         "Windows: the name ends at the first ']', so [In]ner] is section In; Wine: at the last, "
         "In]ner"},
        {"BracketWithoutCloseIsAHeader",
         "[S]\r\na=1\r\n[NoClose   \r\nb=2\r\n",
         {IniRead{"NoClose", "b", "", "2"}, IniRead{"S", "b", "dflt", "dflt"},
          IniRead{"S", "a", "", "1"}},
         {},
         "Windows: [NoClose opens section NoClose; Wine: it is no header, so b stays in [S]"},
        {"EmptyBracketsAreAHeader",
         "[S]\r\na=1\r\n[]\r\nb=2\r\n[ ]\r\nc=3\r\n",
         {IniRead{"S", "b", "dflt", "dflt"}, IniRead{"S", "c", "dflt", "dflt"},
          IniRead{"S", "a", "", "1"}},
         {},
         {}},
        {"VerticalTabIsABlankInTheFile",
         "\v[\vV\v]\v\r\n\vk\v=\vv1\v\r\n\v;c=1\r\n\v[\vW]\r\nk=2\r\n",
         {IniRead{"V", "k", "", "v1"}, IniRead{"V", "c", "dflt", "dflt"},
          IniRead{"W", "k", "", "2"}, IniWrite{"v", "K", "v2"}, IniRead{"V", "k", "", "v2"}},
         "\v[\vV\v]\v\r\n\vk\v=v2\r\n\v;c=1\r\n\v[\vW]\r\nk=2\r\n",
         {}},
        {"RequestedNamesAreTrimmedOfSpacesOnly",
         "[S]\r\nk=1\r\n",
         {IniRead{"  S  ", "  k  ", "", "1"}, IniRead{"\tS", "k", "dflt", "dflt"},
          IniRead{"S", "k\t", "dflt", "dflt"}, IniRead{"\vS", "k", "dflt", "dflt"}},
         {},
         "Windows: a tab or 0x0B in a requested name is kept; Wine trims them as well"},
        {"FirstOfDuplicateKeysAndSectionsWins",
         "[S]\r\nk=first\r\nk=second\r\n[T]\r\nt=1\r\n[s]\r\nk=third\r\nonly=second section\r\n",
         {IniRead{"S", "k", "", "first"}, IniRead{"S", "only", "dflt", "dflt"}},
         {},
         {}},
        {"KeysBeforeTheFirstSectionAreNeverRead",
         "k=orphan\r\n[S]\r\nother=1\r\n",
         {IniRead{"S", "k", "dflt", "dflt"}},
         {},
         {}},
        {"ValueIsCutAfter2047Bytes",
         "[S]\r\nlong=" + std::string(3000, 'v') + "\r\nnext=1\r\n",
         {IniRead{"S", "long", "", std::string(2047, 'v')}, IniRead{"S", "next", "", "1"}},
         {},
         {}},
        {"LfOnlyCrOnlyAndNoFinalNewline",
         "[A]\na=1\n[B]\rb=2\r[C]\r\nc=3",
         {IniRead{"A", "a", "", "1"}, IniRead{"B", "b", "", "2"}, IniRead{"C", "c", "", "3"}},
         {},
         {}},
        {"NulByteCutsItsLine",
         "[S]\r\nk=ab\0cd\r\nnext=1\r\n"s,
         {IniRead{"S", "k", "", "ab"}, IniRead{"S", "next", "", "1"}},
         {},
         {}},
        {"Utf8ByteOrderMarkIsPartOfTheFirstLine",
         "\xEF\xBB\xBF[S]\r\nk=1\r\n",
         {IniRead{"S", "k", "dflt", "dflt"}, IniWrite{"S", "k", "2"}, IniRead{"S", "k", "", "2"}},
         "\xEF\xBB\xBF[S]\r\nk=1\r\n[S]\r\nk=2\r\n",
         "Windows: the mark belongs to the first line, which is then no header; Wine: the mark is "
         "skipped"},
        {"NamesMatchRegardlessOfAsciiCase",
         "[Ini]\r\nAdresa=DB2.ini\r\n",
         {IniRead{"INI", "ADRESA", "", "DB2.ini"}, IniRead{"ini", "adresa", "", "DB2.ini"}},
         {},
         {}},
        {"NamesMatchRegardlessOfCzechCase",
         "[" + kDatabase + "]\r\n" + kComputerNameKey + "=1\r\n",
         {IniRead{kDatabaseUpper, kComputerNameKeyUpper, "", "1"},
          IniWrite{kDatabaseUpper, "host", "h"}, IniRead{kDatabase, "HOST", "", "h"}},
         "[" + kDatabase + "]\r\n" + kComputerNameKey + "=1\r\nhost=h\r\n",
         "Windows: every letter of the code page matches regardless of case; Wine: ASCII letters "
         "only"},

        // Writing.
        {"NewFile",
         std::nullopt,
         {IniWrite{"S", "key", "value"}, IniRead{"S", "key", "", "value"}},
         "[S]\r\nkey=value\r\n",
         {}},
        {"RealisticFileKeepsEveryOtherByte",
         kRealisticFile,
         {IniRead{"Ini", kComputerNameKey, "", "0"}, IniRead{"Ini", "Bin", "", "1"},
          IniRead{"Ini", "Sekce", "dflt", "dflt"}, IniRead{kDatabase, "User", "", "  admin  "},
          IniWrite{"Ini", kComputerNameKey, "1"}, IniRead{"Ini", kComputerNameKey, "", "1"},
          IniRead{"Ini", "Bin", "", "1"}, IniRead{"Ini", "Adresa", "", "data\\DB.ini"},
          IniRead{kDatabase, "Host", "", "server.local  ; main"}},
         WithTargetedValue(kComputerNameKey + "=0", kComputerNameKey + "=1"),
         {}},
        {"ValuePartIsReplacedUpToTheLineEnd",
         kRealisticFile,
         {IniWrite{kDatabase, "host", "db.example"}, IniRead{kDatabase, "Host", "", "db.example"},
          IniRead{kDatabase, "User", "", "  admin  "}},
         WithTargetedValue("   Host   =   server.local  ; main", "   Host   =db.example"),
         {}},
        {"NewKeyFollowsTheLastNonBlankLineOfItsSection",
         "[A]\r\nx=1\r\n; end of A\r\n\r\n[B]\r\ny=2\r\n",
         {IniWrite{"A", "k", "v"}, IniRead{"A", "k", "", "v"}, IniRead{"B", "k", "dflt", "dflt"},
          IniRead{"A", "x", "", "1"}, IniRead{"B", "y", "", "2"}},
         "[A]\r\nx=1\r\n; end of A\r\nk=v\r\n\r\n[B]\r\ny=2\r\n",
         {}},
        {"NewKeyInASectionOfBlankLinesFollowsItsHeader",
         "[A]\r\n\r\n  \r\n[B]\r\n",
         {IniWrite{"A", "k", "v"}, IniRead{"A", "k", "", "v"}},
         "[A]\r\nk=v\r\n\r\n  \r\n[B]\r\n",
         {}},
        {"NewKeyGoesToTheFirstOfDuplicateSections",
         "[S]\r\nk=1\r\nk=2\r\n[S]\r\nm=3\r\n",
         {IniWrite{"S", "k", "9"}, IniWrite{"S", "m", "4"}, IniRead{"S", "k", "", "9"},
          IniRead{"S", "m", "", "4"}},
         "[S]\r\nk=9\r\nk=2\r\nm=4\r\n[S]\r\nm=3\r\n",
         {}},
        {"NewSectionIsAppended",
         "; top\r\n[A]\r\nx=1\r\n\r\n",
         {IniWrite{"B", "k", "v"}, IniRead{"B", "k", "", "v"}, IniRead{"A", "x", "", "1"}},
         "; top\r\n[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n",
         {}},
        {"KeyBeforeTheFirstSectionIsNotRewritten",
         "k=orphan\r\n[S]\r\n",
         {IniWrite{"S", "k", "2"}, IniRead{"S", "k", "", "2"}},
         "k=orphan\r\n[S]\r\nk=2\r\n",
         {}},
        {"LfOnlyFileKeepsItsLineEnds",
         "[A]\nx=1\n\n[B]\ny=2\n",
         {IniWrite{"A", "x", "5"}, IniWrite{"A", "z", "3"}, IniRead{"A", "x", "", "5"},
          IniRead{"A", "z", "", "3"}, IniRead{"B", "y", "", "2"}},
         "[A]\nx=5\nz=3\r\n\n[B]\ny=2\n",
         {}},
        {"CrOnlyFileKeepsItsLineEnds",
         "[A]\rx=1\r[B]\ry=2\r",
         {IniWrite{"A", "z", "3"}, IniRead{"A", "z", "", "3"}, IniRead{"B", "y", "", "2"}},
         "[A]\rx=1\rz=3\r\n[B]\ry=2\r",
         {}},
        {"NoFinalNewlineGetsOneBeforeANewKey",
         "[A]\r\nx=1",
         {IniWrite{"A", "y", "2"}, IniRead{"A", "x", "", "1"}, IniRead{"A", "y", "", "2"}},
         "[A]\r\nx=1\r\ny=2\r\n",
         {}},
        {"NoFinalNewlineGetsOneBeforeANewSection",
         "[A]\r\nx=1",
         {IniWrite{"B", "k", "v"}, IniRead{"A", "x", "", "1"}, IniRead{"B", "k", "", "v"}},
         "[A]\r\nx=1\r\n[B]\r\nk=v\r\n",
         {}},
        {"LastLineWithoutNewlineKeepsItsValueEnd",
         "[A]\r\nx=1",
         {IniWrite{"A", "x", "22"}, IniRead{"A", "x", "", "22"}},
         "[A]\r\nx=22",
         {}},
        {"SameValueAgainLeavesTheFileAsItWas",
         "[A]\nx=1\n[B]\r\n\r\n",
         {IniWrite{"a", "X", "1"}, IniRead{"A", "x", "", "1"}},
         "[A]\nx=1\n[B]\r\n\r\n",
         {}},
        {"EmptyValueKeepsTheKey",
         "[S]\r\nk=old\r\n",
         {IniWrite{"S", "k", ""}, IniRead{"S", "k", "dflt", ""}, IniWrite{"S", "new", ""},
          IniRead{"S", "new", "dflt", ""}},
         "[S]\r\nk=\r\nnew=\r\n",
         {}},
        {"OuterBlanksAreWrittenAndTrimmedOnReading",
         std::nullopt,
         {IniWrite{"S", "blanks", "  v  "}, IniWrite{"S", "quoted", "\"  v  \""},
          IniRead{"S", "blanks", "", "v"}, IniRead{"S", "quoted", "", "  v  "}},
         "[S]\r\nblanks=  v  \r\nquoted=\"  v  \"\r\n",
         {}},
        {"HighBytesPassThrough",
         std::nullopt,
         {IniWrite{kDatabase, kComputerNameKey, "\x8A\x9A\xFF\x81"},
          IniRead{kDatabase, kComputerNameKey, "", "\x8A\x9A\xFF\x81"}},
         "[" + kDatabase + "]\r\n" + kComputerNameKey + "=\x8A\x9A\xFF\x81\r\n",
         {}},

        // Files in UTF-16: names and values go through the code page both ways.
        {"Utf16IsRead",
         Utf16File(u"; Nastavení\r\n[Ini]\r\n  Adresa = data\\DB.ini \r\n\r\n[Databáze]\r\n"
                   u"Host=\"  server  \"\r\nUser=účetní\r\nOther=中文 x\r\n;Database=x\r\n"
                   u"long=" +
                   std::u16string(3000, u'ř') + u"\r\nlast=1"),
         {IniRead{"Ini", "Adresa", "", "data\\DB.ini"},
          IniRead{kDatabase, "Host", "", "  server  "},
          IniRead{kDatabase, "User", "", "účetní"_cp1250}, IniRead{kDatabase, "Other", "", "?? x"},
          IniRead{kDatabase, "Database", "dflt", "dflt"},
          IniRead{kDatabase, "long", "", std::string(2047, '\xF8')},
          IniRead{kDatabase, "last", "", "1"}, IniRead{"Ini", "Host", "dflt", "dflt"}},
         {},
         {}},
        {"Utf16ValueIsReplacedAndEveryOtherCodeUnitKept",
         Utf16File(u"[Databáze]\r\nHost = old ; x\r\nUser=中文\r\n\r\n[Ini]\r\nBin=1\r\n"),
         {IniWrite{kDatabase, "host", "nový"_cp1250}, IniRead{kDatabase, "Host", "", "nový"_cp1250},
          IniRead{kDatabase, "User", "", "??"}, IniRead{"Ini", "Bin", "", "1"}},
         Utf16File(u"[Databáze]\r\nHost =nový\r\nUser=中文\r\n\r\n[Ini]\r\nBin=1\r\n"),
         {}},
        {"Utf16NewKeyFollowsTheLastNonBlankLineOfItsSection",
         Utf16File(u"[A]\r\nx=中\r\n\r\n[B]\r\ny=2\r\n"),
         {IniWrite{"A", kComputerNameKey, "č"_cp1250},
          IniRead{"A", kComputerNameKey, "", "č"_cp1250}, IniRead{"A", "x", "", "?"},
          IniRead{"B", kComputerNameKey, "dflt", "dflt"}},
         Utf16File(u"[A]\r\nx=中\r\nJméno počítače v hlavičce=č\r\n\r\n[B]\r\ny=2\r\n"),
         {}},
        {"Utf16NewSectionIsAppended",
         Utf16File(u"[A]\r\nx=1"),
         {IniWrite{kDatabase, "Host", "h"}, IniRead{kDatabase, "Host", "", "h"},
          IniRead{"A", "x", "", "1"}},
         Utf16File(u"[A]\r\nx=1\r\n[Databáze]\r\nHost=h\r\n"),
         {}},
        {"Utf16MarkAloneIsAnEmptyFile",
         Utf16File(u""),
         {IniRead{"S", "k", "dflt", "dflt"}, IniWrite{"S", "k", "\x81\x8A"},
          IniRead{"S", "k", "", "\x81\x8A"}},
         Utf16File(u"[S]\r\nk=\u0081Š\r\n"),
         {}},
        {"Utf16NamesMatchRegardlessOfCzechCase",
         Utf16File(u"[Databáze]\r\nJméno počítače v hlavičce=1\r\n"),
         {IniRead{kDatabaseUpper, kComputerNameKeyUpper, "", "1"},
          IniWrite{kDatabaseUpper, "host", "h"}, IniRead{kDatabase, "HOST", "", "h"}},
         Utf16File(u"[Databáze]\r\nJméno počítače v hlavičce=1\r\nhost=h\r\n"),
         "Windows: every letter of the code page matches regardless of case; Wine: ASCII letters "
         "only"},
        {"Utf16BigEndianMarkIsNoEncodingMark",
         Utf16File(u"[S]\r\nk=v\r\n", true),
         {IniRead{"S", "k", "dflt", "dflt"}, IniWrite{"S", "k", "w"}, IniRead{"S", "k", "", "w"}},
         Utf16File(u"[S]\r\nk=v\r\n", true) + "[S]\r\nk=w\r\n",
         "Windows: the mark FE FF is not recognised, so the file is read as bytes of the code "
         "page, its lines cut at their NUL bytes, and a write adds lines in the code page; Wine: "
         "the file is read and written in UTF-16 big-endian"},
    };
    return cases;
}

} // namespace IniCases
