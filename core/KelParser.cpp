#include "core/KelParser.h"

#include "core/SFunctions.h"

#include "platform/fs/Path.h"

#include <utility>

EFileOpenError::EFileOpenError(const std::string& FileName)
    : std::runtime_error("Cannot open file \"" + FileName + "\"") {}

namespace {

// The reader's own errors; each is caught inside the reader and ends the step that raised it.
class EKelParserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr auto npos = std::string_view::npos;

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

struct TEntity {
    std::string_view Text;
    char Character;
};

constexpr TEntity Entities[] = {
    {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};

// How many characters at the start of rest become the one character `replacement`: a CR LF
// pair or a TAB (a blank) when normalising, a predefined entity when decoding; 0 for none.
size_t ReplacedAt(std::string_view rest, bool normalise, bool decode, char& replacement) {
    if (normalise && (rest[0] == '\t' || rest.starts_with("\r\n"))) {
        replacement = ' ';
        return rest[0] == '\t' ? 1 : 2;
    }
    if (decode && rest[0] == '&') {
        for (const TEntity& e : Entities) {
            if (rest.starts_with(e.Text)) {
                replacement = e.Character;
                return e.Text.size();
            }
        }
    }
    return 0;
}

// Appends s to out, normalising blanks and decoding entities as asked. One scan, so the text
// that a replacement produces is never replaced again.
void AppendConverted(std::string& out, std::string_view s, bool normalise, bool decode) {
    size_t run = 0; // start of the characters not yet appended
    for (size_t i = 0; i < s.size();) {
        char replacement;
        size_t length = ReplacedAt(s.substr(i), normalise, decode, replacement);
        if (length == 0) {
            ++i;
            continue;
        }
        out.append(s.substr(run, i - run)) += replacement;
        i += length;
        run = i;
    }
    out.append(s.substr(run));
}

std::string DecodeEntities(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    AppendConverted(out, s, false, true);
    return out;
}

// The first pass: cuts a document text into typified lines.
class TTypifier {
public:
    explicit TTypifier(std::string_view text) : text_(text), close_(text.find('>')) {}

    // Throws EKelParserError on a comment or declaration that never ends.
    std::vector<std::string> Run() {
        for (;;) {
            size_t p = text_.find('<', pos_);
            AddText(text_.substr(pos_, p == npos ? npos : p - pos_));
            if (p == npos) return std::move(lines_);
            if (text_.substr(p, 4) == "<!--")
                SkipComment(p);
            else if (text_.substr(p, 2) == "<?")
                ReadDeclaration(p);
            else
                ReadTag(p);
        }
    }

private:
    void Add(char code, std::string_view content, bool decode = false) {
        std::string line(1, code);
        line.reserve(content.size() + 1);
        AppendConverted(line, content, true, decode);
        lines_.push_back(std::move(line));
    }

    void AddText(std::string_view s) {
        s = Trim(s);
        if (!s.empty()) Add('0', s, true);
    }

    void SkipComment(size_t p) {
        size_t end = text_.find("-->", p + 4);
        if (end == npos)
            throw EKelParserError(
                "[TKelXMLTag.MakeTypifiedLines] Comments started, but never ended!");
        pos_ = end + 3;
    }

    void ReadDeclaration(size_t p) {
        size_t end = text_.find("?>", p + 2);
        if (end == npos)
            throw EKelParserError(
                "[TKelXMLTag.MakeTypifiedLines] XML Head started, but never ended!");
        Add('4', text_.substr(p + 2, end - p - 2));
        pos_ = end + 2;
    }

    void ReadTag(size_t p) {
        // The next ">" is kept, so a run of "<" without one costs one search, not one each.
        if (close_ != npos && close_ < p) close_ = text_.find('>', p);
        if (close_ == npos) {
            pos_ = p + 1;
            return;
        }
        std::string_view content = text_.substr(p + 1, close_ - p - 1);
        pos_ = close_ + 1;
        if (content.starts_with('/'))
            Add('1', content.substr(1));
        else if (content.ends_with('/'))
            Add('2', Trim(content.substr(0, content.size() - 1)));
        else
            Add('3', Trim(content));
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t close_;
    std::vector<std::string> lines_;
};

[[noreturn]] void RaiseAttributeError(const std::string& problem, const TKelXMLTag& tag,
                                      const std::string* attribute = nullptr) {
    std::string message =
        "[TKelXMLTag.AddTagByString] " + problem + " Tag name: \"" + tag.Name + "\"";
    if (attribute) message += ", Attribute name: \"" + *attribute + "\"";
    throw EKelParserError(message + ".");
}

// Reads the name="value" pairs of a tag's content from position p on; throws EKelParserError
// at the first malformed one.
void ReadAttributes(TKelXMLTag& tag, std::string_view s, size_t p) {
    for (;;) {
        size_t equals = s.find('=', p);
        if (equals == npos) RaiseAttributeError("Expected Attribute name but found nothing!", tag);
        std::string name(Trim(s.substr(p, equals - p)));
        size_t open = s.find('"', equals);
        if (open == npos)
            RaiseAttributeError("Expected open \" in Attribute value but found nothing!", tag,
                                &name);
        size_t close = s.find('"', open + 1);
        if (close == npos)
            RaiseAttributeError("Expected closed \" in Attribute value but found nothing!", tag,
                                &name);
        tag.AddAttribute(std::move(name), DecodeEntities(s.substr(open + 1, close - open - 1)));
        p = close + 1;
        if (p >= s.size()) return;
    }
}

// Copies name, text, attributes and the whole subtree of source into the empty tag target,
// without recursion, so depth costs heap, not stack.
void CopyTree(const TKelXMLTag& source, TKelXMLTag& target) {
    std::vector<std::pair<const TKelXMLTag*, TKelXMLTag*>> pending{{&source, &target}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        to->Name = from->Name;
        to->Text = from->Text;
        for (const auto& attribute : from->Attributes)
            to->AddAttribute(attribute->Name, attribute->Value);
        for (const auto& child : from->Tags) pending.emplace_back(child.get(), to->AddTag("", ""));
    }
}

} // namespace

TKelXMLTag::TKelXMLTag(std::string Name, std::string Text, TKelXMLTag* Parent)
    : Name(std::move(Name)), Text(std::move(Text)), Parent(Parent) {}

TKelXMLTag::~TKelXMLTag() {
    ClearTags();
}

TKelParserAttribute* TKelXMLTag::AddAttribute(std::string Name, std::string Value) {
    Attributes.push_back(std::make_unique<TKelParserAttribute>(
        TKelParserAttribute{std::move(Name), std::move(Value)}));
    return Attributes.back().get();
}

TKelXMLTag* TKelXMLTag::AddTag(std::string Name, std::string Text) {
    Tags.push_back(std::make_unique<TKelXMLTag>(std::move(Name), std::move(Text), this));
    return Tags.back().get();
}

void TKelXMLTag::ClearTags() {
    // Children are freed from a work list: each is emptied before it dies, so no destructor
    // recurses, however deep the tree.
    std::vector<std::unique_ptr<TKelXMLTag>> pending = std::move(Tags);
    Tags.clear();
    while (!pending.empty()) {
        std::unique_ptr<TKelXMLTag> tag = std::move(pending.back());
        pending.pop_back();
        for (auto& child : tag->Tags) pending.push_back(std::move(child));
        tag->Tags.clear();
    }
}

TKelXMLTag* TKelXMLTag::LastTag() const {
    return Tags.empty() ? nullptr : Tags.back().get();
}

TKelXMLTag* TKelXMLTag::FindTag(std::string_view Name) const {
    for (const auto& tag : Tags)
        if (tag->Name == Name) return tag.get();
    return nullptr;
}

TKelParserAttribute* TKelXMLTag::FindAttribute(std::string_view Name) const {
    for (const auto& attribute : Attributes)
        if (attribute->Name == Name) return attribute.get();
    return nullptr;
}

void TKelXMLTag::Assign(const TKelXMLTag* Source) {
    if (!Source) return;
    // The copy is made first: Source may be one of the children about to be freed.
    TKelXMLTag copy;
    CopyTree(*Source, copy);
    ClearAttributes();
    ClearTags();
    Name = std::move(copy.Name);
    Text = std::move(copy.Text);
    Attributes = std::move(copy.Attributes);
    Tags = std::move(copy.Tags);
    for (auto& child : Tags) child->Parent = this;
}

void TKelXMLTag::AddTagByString(std::string_view S) {
    TKelXMLTag* tag = AddTag("", "");
    size_t blank = S.find(' ');
    tag->Name = std::string(S.substr(0, blank));
    if (blank == npos) return;
    try {
        ReadAttributes(*tag, S, blank);
    } catch (const EKelParserError&) {
        // The tag keeps its name and the attributes read so far.
    }
}

TKelParser::TKelParser() : TKelXMLTag("root", "", nullptr) {}

void TKelParser::LoadFromFile(const std::string& FileName) {
    std::string bytes;
    if (!fsys::ReadWholeFile(FileName, bytes)) throw EFileOpenError(FileName);
    LoadFromText(bytes);
}

void TKelParser::LoadFromStream(std::istream& Stream) {
    std::string bytes;
    char buffer[65536];
    while (Stream.read(buffer, sizeof buffer) || Stream.gcount() > 0)
        bytes.append(buffer, size_t(Stream.gcount()));
    LoadFromText(bytes);
}

void TKelParser::LoadFromText(std::string_view Text) {
    Lines = TextToLines(Text);
    MakeTypifiedLines();
    BuildTags();
}

void TKelParser::MakeTypifiedLines() {
    try {
        std::string text = LinesToText(Lines);
        Lines = TTypifier(text).Run();
    } catch (const EKelParserError&) {
        // Lines keep the document's own lines.
    }
}

void TKelParser::BuildTags() {
    ClearTags();
    ClearAttributes();
    TKelXMLTag* current = this;
    for (const std::string& line : Lines) {
        if (line.empty()) return;
        std::string_view content = std::string_view(line).substr(1);
        switch (line[0]) {
        case '3':
            current->AddTagByString(content);
            current = current->LastTag();
            break;
        case '2': current->AddTagByString(content); break;
        case '1':
            // A closing tag too many at the top level ends the pass; the tree stays.
            if (!current->Parent) return;
            current = current->Parent;
            break;
        case '0': current->SetText(std::string(content)); break;
        case '4':
            ApplyDeclaration(content);
            // The declaration replaced the root's children, the open tag among them.
            current = this;
            break;
        default: break;
        }
    }
}

void TKelParser::ApplyDeclaration(std::string_view Content) {
    TKelXMLTag holder;
    holder.AddTagByString(Content);
    Assign(holder.LastTag());
}
