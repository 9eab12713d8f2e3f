#include "common/TempFolder.h"
#include "core/KelParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A tag as text: name, (attributes), "text", {children}; empty parts left out.
std::string Dump(const TKelXMLTag& tag) {
    std::string s = tag.Name;
    if (!tag.Attributes.empty()) {
        s += "(";
        for (size_t i = 0; i < tag.Attributes.size(); ++i)
            s += (i ? ";" : "") + tag.Attributes[i]->Name + "=" + tag.Attributes[i]->Value;
        s += ")";
    }
    if (!tag.Text.empty()) s += "\"" + tag.Text + "\"";
    if (!tag.Tags.empty()) {
        s += "{";
        for (size_t i = 0; i < tag.Tags.size(); ++i) s += (i ? "," : "") + Dump(*tag.Tags[i]);
        s += "}";
    }
    return s;
}

// Every child's Parent is the tag that holds it.
bool ParentsConsistent(const TKelXMLTag& tag) {
    for (const auto& child : tag.Tags)
        if (child->Parent != &tag || !ParentsConsistent(*child)) return false;
    return true;
}

void Load(TKelParser& parser, const std::string& document) {
    std::istringstream stream(document);
    parser.LoadFromStream(stream);
}

std::string Parse(const std::string& document) {
    TKelParser parser;
    Load(parser, document);
    EXPECT_TRUE(ParentsConsistent(parser));
    return Dump(parser);
}

struct DocumentCase {
    const char* what;
    const char* document;
    const char* tree;
};

TEST(KelParser, BuildsTheTree) {
    const DocumentCase cases[] = {
        {"empty", "", "root"},
        {"declaration as root",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameTitle>My Game</GameTitle>",
         "xml(version=1.0;encoding=UTF-8){GameTitle\"My Game\"}"},
        {"matched names", "<a><b></b></a><e/>", "root{a{b},e}"},
        {"mismatched names", "<a><b></c></d><e/>", "root{a{b},e}"},
        {"text after a child wins", "<a>first<b/>last</a>", "root{a\"last\"{b}}"},
        {"text runs, last wins", "<a>one<b/>two<c/>three</a>", "root{a\"three\"{b,c}}"},
        {"text after the last tag", "<a></a>\nline one\n\tline two  \n",
         "root\"line one  line two\"{a}"},
        {"single quotes", "<a x='1'/>", "root{a}"},
        {"next double-quoted value", "<a x='1' y=\"2\"/>", "root{a(x=2)}"},
        {"value with blanks and =", "<a v=\"p = q r\" w=\"\"/>", "root{a(v=p = q r;w=)}"},
        {"no blank between attributes", "<a x=\"1\"y=\"2\">", "root{a(x=1;y=2)}"},
        {"tag over two lines", "<a\nx=\"1\"\r\ny=\"2\">", "root{a(x=1;y=2)}"},
        {"CR alone breaks a line", "<a\rx=\"1\"/>", "root{a(x=1)}"},
        {"TAB is a blank", "<a\tx=\"1\"/>", "root{a(x=1)}"},
        {"blank before the slash", "<a />", "root{a}"},
        {"text entities", "<a>a &lt; b</a>", "root{a\"a < b\"}"},
        {"entities decoded once", "<a>&amp;lt;</a><b>&amp;quot;</b>",
         "root{a\"&lt;\",b\"&quot;\"}"},
        {"other references kept", "<a>&#65; &nbsp;</a>", "root{a\"&#65; &nbsp;\"}"},
        {"all five entities", "<a v=\"&lt;&gt;&amp;&apos;&quot;\">&lt;&gt;&amp;&apos;&quot;</a>",
         "root{a(v=<>&'\")\"<>&'\"\"}"},
        {"names not decoded", "<a&amp;b x&lt;=\"1\"/>", "root{a&amp;b(x&lt;=1)}"},
        {"doctype opens an element", "<!DOCTYPE note>\n<note><to>x</to></note>",
         "root{!DOCTYPE{note{to\"x\"}}}"},
        {"comment skipped", "<a><!-- <b> --></a>", "root{a}"},
        {"comment dashes searched after the opening", "<!-->x--><a/>", "root{a}"},
        {"< without > is skipped", "<a>x < y", "root{a\"y\"}"},
        {"> in a value ends the tag", "<a v=\"1>2\"/>", "root{a\"2\"/>\"}"},
        {"empty tag", "<>", "root{}"},
        {"declaration drops earlier children", "<a/><?xml?>", "xml"},
        {"declaration inside an open element", "<a><b><?xml v=\"1\"?><c/>text",
         "xml(v=1)\"text\"{c}"},
        {"extra closing tag ends the pass", "<a/></a><b/>", "root{a}"},
        {"closing tag first", "</x><a/>", "root"},
        {"unterminated comment: lines read raw", "3x\n<a>\n2y\n<!-- never closed", "root{x{y}}"},
        {"unterminated comment: empty line ends", "3x\n\n3y\n<!--", "root{x}"},
        {"unterminated declaration", "<a/>\n<?xml version=\"1.0\"", "root"},
    };
    for (const DocumentCase& c : cases) EXPECT_EQ(Parse(c.document), c.tree) << c.what;
}

TEST(KelParser, MakesTypifiedLines) {
    TKelParser parser;
    Load(parser, "<?xml  v=\"1\"?>\n<a x=\"1\" >\n t&amp;\t u </a ><b/></\tc>");
    EXPECT_EQ(parser.Lines, (std::vector<std::string>{"4xml  v=\"1\"", "3a x=\"1\"", "0t&  u",
                                                      "1a ", "2b", "1 c"}));
}

TEST(KelParser, UnterminatedCommentKeepsTheDocumentLines) {
    TKelParser parser;
    Load(parser, "<a>\r\n<!-- x\nend");
    EXPECT_EQ(parser.Lines, (std::vector<std::string>{"<a>", "<!-- x", "end"}));
}

TEST(KelParser, BuildTagsAgainGivesTheSameTree) {
    TKelParser parser;
    Load(parser, "<?xml version=\"1.0\"?><a k=\"v\">t<b/></a>rest");
    std::string first = Dump(parser);
    parser.BuildTags();
    EXPECT_EQ(Dump(parser), first);
    EXPECT_TRUE(ParentsConsistent(parser));
}

TEST(KelParser, DeepNestingLoadsCopiesAndFrees) {
    const int depth = 100000;
    std::string document;
    for (int i = 0; i < depth; ++i) document += "<a>";
    auto parser = std::make_unique<TKelParser>();
    Load(*parser, document);
    const TKelXMLTag* tag = parser.get();
    int levels = 0;
    while ((tag = tag->LastTag())) ++levels;
    EXPECT_EQ(levels, depth);

    TKelXMLTag copy;
    copy.Assign(parser.get());
    parser.reset();
    levels = 0;
    for (tag = &copy; (tag = tag->LastTag());) ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(KelXMLTag, AddTagByStringReadsAttributesUntilTheFirstFault) {
    const DocumentCase cases[] = {
        {"name only", "a", "a"},
        {"leading blank", " a", ""},
        {"no =", "a x", "a"},
        {"fault after one", "a x=\"1\" y", "a(x=1)"},
        {"no opening quote", "a x=1", "a"},
        {"no closing quote", "a x=\"1", "a"},
        {"trailing blank", "a x=\"1\" ", "a(x=1)"},
        {"name trimmed", "a   x  =  \"1\"", "a(x=1)"},
        {"value decoded", "a x=\"&amp;amp;\"", "a(x=&amp;)"},
    };
    for (const DocumentCase& c : cases) {
        TKelXMLTag parent("p", "");
        parent.AddTagByString(c.document);
        ASSERT_EQ(parent.Tags.size(), 1u) << c.what;
        EXPECT_EQ(parent.Tags[0]->Parent, &parent);
        EXPECT_EQ(Dump(*parent.Tags[0]), c.tree) << c.what;
    }
}

TEST(KelXMLTag, FindsTheFirstOfANameCaseSensitively) {
    TKelXMLTag tag("t", "");
    TKelXMLTag* first = tag.AddTag("Item", "1");
    tag.AddTag("item", "2");
    tag.AddTag("Item", "3");
    TKelParserAttribute* attribute = tag.AddAttribute("Key", "a");
    tag.AddAttribute("Key", "b");
    EXPECT_EQ(tag.FindTag("Item"), first);
    EXPECT_EQ(tag.FindTag("item")->Text, "2");
    EXPECT_EQ(tag.FindTag("ITEM"), nullptr);
    EXPECT_EQ(tag.FindAttribute("Key"), attribute);
    EXPECT_EQ(tag.FindAttribute("key"), nullptr);
    EXPECT_EQ(tag.Tags[0]->LastTag(), nullptr);
}

TEST(KelXMLTag, AssignCopiesDeeplyAndKeepsParent) {
    TKelParser source;
    Load(source, "<a x=\"1\">t<b y=\"2\"><c/></b><d/></a>");
    TKelXMLTag holder("h", "");
    TKelXMLTag* target = holder.AddTag("old", "old text");
    target->AddTag("gone", "");
    target->AddAttribute("gone", "");
    target->Assign(source.FindTag("a"));
    EXPECT_EQ(Dump(*target), "a(x=1)\"t\"{b(y=2){c},d}");
    EXPECT_EQ(target->Parent, &holder);
    EXPECT_TRUE(ParentsConsistent(holder));
    EXPECT_NE(target->FindTag("b"), source.FindTag("a")->FindTag("b"));

    target->Assign(nullptr);
    EXPECT_EQ(Dump(*target), "a(x=1)\"t\"{b(y=2){c},d}");
}

TEST(KelXMLTag, AssignFromOwnSubtree) {
    TKelParser parser;
    Load(parser, "<a><b k=\"v\"><c/></b></a>");
    parser.Assign(parser.FindTag("a")->FindTag("b"));
    EXPECT_EQ(Dump(parser), "b(k=v){c}");
    EXPECT_TRUE(ParentsConsistent(parser));
    parser.Assign(&parser);
    EXPECT_EQ(Dump(parser), "b(k=v){c}");
}

class KelParserFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testfs::MakeTempFolder("kelparser-"); }
    void TearDown() override { testfs::RemoveTempFolder(dir); }

    std::filesystem::path dir;
};

TEST_F(KelParserFileTest, LoadsAFileNamedTheGameWay) {
    std::filesystem::create_directory(dir / "Data");
    std::ofstream(dir / "Data" / "Game title.txt", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<GameTitle>Harbour</GameTitle>\r\n";
    TKelParser parser;
    parser.LoadFromFile(dir.string() + "\\data\\game TITLE.txt");
    EXPECT_EQ(Dump(parser), "xml(version=1.0;encoding=UTF-8){GameTitle\"Harbour\"}");
}

TEST_F(KelParserFileTest, AFileThatCannotBeOpenedRaises) {
    TKelParser parser;
    EXPECT_THROW(parser.LoadFromFile((dir / "missing.txt").string()), EFileOpenError);
    EXPECT_THROW(parser.LoadFromFile(dir.string()), EFileOpenError);
}

} // namespace
