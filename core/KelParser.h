// Reader of a small subset of XML into a tree of elements with attributes and text. Malformed
// documents never fail: the reader keeps what it could read.
#pragma once

#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A document file that cannot be read.
class EFileOpenError : public std::runtime_error {
public:
    explicit EFileOpenError(const std::string& FileName);
};

class TKelParserAttribute {
public:
    std::string Name;
    std::string Value;
};

class TKelXMLTag {
public:
    explicit TKelXMLTag(std::string Name = "", std::string Text = "", TKelXMLTag* Parent = nullptr);
    virtual ~TKelXMLTag();
    TKelXMLTag(const TKelXMLTag&) = delete;
    TKelXMLTag& operator=(const TKelXMLTag&) = delete;

    void SetName(std::string Value) { Name = std::move(Value); }
    void SetText(std::string Value) { Text = std::move(Value); }
    TKelParserAttribute* AddAttribute(std::string Name, std::string Value);
    TKelXMLTag* AddTag(std::string Name, std::string Text);
    void ClearTags();
    void ClearAttributes() { Attributes.clear(); }
    // The last child; nullptr when there is none.
    TKelXMLTag* LastTag() const;

    // The first direct child (attribute) of that name, compared byte-wise; nullptr when none.
    TKelXMLTag* FindTag(std::string_view Name) const;
    TKelParserAttribute* FindAttribute(std::string_view Name) const;

    // Makes this tag a deep copy of Source (name, text, attributes, children); Parent stays.
    // Nothing happens when Source is nullptr. Source may lie inside this tag's own subtree.
    void Assign(const TKelXMLTag* Source);

    // Appends a child read from the content of a tag: the name up to the first blank, then
    // name="value" attributes. A malformed attribute ends the reading; the child stays with
    // what was read before it.
    void AddTagByString(std::string_view S);

    std::string Name;
    std::string Text;
    std::vector<std::unique_ptr<TKelXMLTag>> Tags;
    std::vector<std::unique_ptr<TKelParserAttribute>> Attributes;
    TKelXMLTag* Parent;
};

// The document, itself the root element "root".
class TKelParser : public TKelXMLTag {
public:
    TKelParser();

    // Both read the document into Lines and build the tree. LoadFromFile throws
    // EFileOpenError when the file cannot be read.
    void LoadFromFile(const std::string& FileName);
    void LoadFromStream(std::istream& Stream);

    // First pass: cuts the text of Lines into typified lines, one code character ("0" text,
    // "1" closing, "2" empty-element, "3" opening tag, "4" declaration) and the content. An
    // unterminated comment or declaration leaves Lines as they were.
    void MakeTypifiedLines();
    // Second pass: rebuilds the tree from the typified lines in Lines.
    void BuildTags();

    std::vector<std::string> Lines;

private:
    void LoadFromText(std::string_view Text);
    void ApplyDeclaration(std::string_view Content);
};
