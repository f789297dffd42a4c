// Build-time tool: turns files into a C++ source file holding their bytes,
// so the program carries its page and icons and reads nothing from disk.
//
//   embed_tool OUT.cc SYMBOL [--brotli] [--inline-into NAME] NAME=PATH...
//
// Writes OUT.cc defining `const quotes::shell::EmbeddedFile SYMBOL[]` and
// `const size_t SYMBOL_count`. With --brotli each file is stored
// Brotli-compressed (quality 11) and `compressed` is true.
// With --inline-into, the document NAME is stored with the other files'
// contents in place of its `<link rel="stylesheet" href="F">` and
// `<script src="F"></script>` tags (each file still stored as itself): the
// page then starts with one request, not four, which was about 60 ms sooner
// to its first screen. A script is marked `//# sourceURL=F`, so errors still
// name its file and line; a script joined from parts that end with their own
// such lines goes in as one element per part. Text that would end or upset the inline element
// early (`</script`, `<!--`, `</style`) fails the build rather than the page.
// On any failure it prints the reason and exits 1 without leaving OUT.cc.
#include <brotli/encode.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool Compress(const std::string& in, std::string* out) {
  size_t size = BrotliEncoderMaxCompressedSize(in.size());
  if (size == 0) size = in.size() + 1024;
  out->resize(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, in.size(),
                             reinterpret_cast<const uint8_t*>(in.data()), &size,
                             reinterpret_cast<uint8_t*>(out->data()))) {
    return false;
  }
  out->resize(size);
  return true;
}

bool HoldsNoCase(const std::string& text, const std::string& needle) {
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

struct File {
  std::string name, plain;
};

// The inline script elements of `f`. A script joined from parts that each
// end with their own "//# sourceURL=" line goes in as one element per part,
// so an error names its part; any other script as one element named after
// its file.
std::string ScriptElements(const File& f) {
  static const std::string kMark = "\n//# sourceURL=";
  std::string out;
  size_t from = 0;
  for (size_t at = f.plain.find(kMark); at != std::string::npos; at = f.plain.find(kMark, from)) {
    const size_t eol = f.plain.find('\n', at + 1);
    const size_t end = eol == std::string::npos ? f.plain.size() : eol + 1;
    out += "<script>" + f.plain.substr(from, end - from) + (eol == std::string::npos ? "\n" : "") +
           "</script>";
    from = end;
  }
  if (from == 0 || from < f.plain.size()) {
    out += "<script>" + f.plain.substr(from) + "\n//# sourceURL=" + f.name + "\n</script>";
  }
  return out;
}

// Puts the files linked from `doc` into it (see the header). Returns false
// with `why` set when a file cannot be put inline.
bool InlineInto(File& doc, const std::vector<File>& files, std::string* why) {
  for (const File& f : files) {
    if (&f == &doc) continue;
    const bool script = f.name.size() > 3 && f.name.compare(f.name.size() - 3, 3, ".js") == 0;
    const std::string tag = script ? "<script src=\"" + f.name + "\"></script>"
                                   : "<link rel=\"stylesheet\" href=\"" + f.name + "\">";
    const size_t at = doc.plain.find(tag);
    if (at == std::string::npos) continue;
    for (const char* bad : script ? std::vector<const char*>{"</script", "<!--"}
                                  : std::vector<const char*>{"</style"}) {
      if (HoldsNoCase(f.plain, bad)) {
        *why = f.name + " holds \"" + bad + "\", which would end its inline element early";
        return false;
      }
    }
    const std::string element = script ? ScriptElements(f) : "<style>" + f.plain + "</style>";
    doc.plain.replace(at, tag.size(), element);
  }
  return true;
}

void AppendBytes(std::ostringstream& os, const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    os << "0x" << kHex[c >> 4] << kHex[c & 15] << ',';
    if (i % 20 == 19) os << '\n';
  }
  if (bytes.empty()) os << "0";  // a zero-length array is not valid C++
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: embed_tool OUT.cc SYMBOL [--brotli] NAME=PATH...\n");
    return 1;
  }
  const std::string out_path = argv[1];
  const std::string symbol = argv[2];
  bool brotli = false;
  std::string inline_into;
  std::vector<File> files;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--brotli") {
      brotli = true;
      continue;
    }
    if (arg == "--inline-into" && i + 1 < argc) {
      inline_into = argv[++i];
      continue;
    }
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "embed_tool: expected NAME=PATH, got %s\n", arg.c_str());
      return 1;
    }
    File f{arg.substr(0, eq), ""};
    const std::string path = arg.substr(eq + 1);
    if (!ReadFile(path, &f.plain)) {
      std::fprintf(stderr, "embed_tool: cannot read %s\n", path.c_str());
      return 1;
    }
    files.push_back(std::move(f));
  }
  if (!inline_into.empty()) {
    auto doc = std::find_if(files.begin(), files.end(),
                            [&](const File& f) { return f.name == inline_into; });
    std::string why;
    if (doc == files.end()) {
      std::fprintf(stderr, "embed_tool: %s is not among the files\n", inline_into.c_str());
      return 1;
    }
    if (!InlineInto(*doc, files, &why)) {
      std::fprintf(stderr, "embed_tool: cannot inline into %s: %s\n", inline_into.c_str(),
                   why.c_str());
      return 1;
    }
  }
  std::ostringstream data, table;
  size_t count = 0;
  for (const File& f : files) {
    const std::string& name = f.name;
    const std::string& plain = f.plain;
    std::string stored;
    if (brotli) {
      if (!Compress(plain, &stored)) {
        std::fprintf(stderr, "embed_tool: cannot compress %s\n", name.c_str());
        return 1;
      }
    } else {
      stored = plain;
    }
    data << "const unsigned char kData" << count << "[] = {\n";
    AppendBytes(data, stored);
    data << "\n};\n";
    table << "  {\"" << name << "\", kData" << count << ", " << stored.size() << "u, "
          << plain.size() << "u, " << (brotli ? "true" : "false") << "},\n";
    ++count;
  }
  if (count == 0) {
    std::fprintf(stderr, "embed_tool: no files given\n");
    return 1;
  }
  std::ostringstream os;
  os << "// Generated by embed_tool. Do not edit.\n"
     << "#include \"embedded_file.h\"\n\nnamespace {\n"
     << data.str() << "}  // namespace\n\nnamespace quotes::shell {\n"
     << "extern const EmbeddedFile " << symbol << "[];\n"
     << "extern const size_t " << symbol << "_count;\n"
     << "const EmbeddedFile " << symbol << "[] = {\n"
     << table.str() << "};\n"
     << "const size_t " << symbol << "_count = " << count << ";\n"
     << "}  // namespace quotes::shell\n";
  const std::string tmp = out_path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << os.str();
    if (!out.flush()) {
      std::fprintf(stderr, "embed_tool: cannot write %s\n", tmp.c_str());
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), out_path.c_str()) != 0) {
    std::fprintf(stderr, "embed_tool: cannot write %s\n", out_path.c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
