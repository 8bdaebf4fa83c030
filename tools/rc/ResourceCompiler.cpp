// vuno_rc: the resource compiler. Turns a resource script into a C++ source that holds the
// bytes of every resource and the image's resource table (see WinResources.h).
//
//   vuno_rc SCRIPT OUTPUT.cpp [DEPFILE]
//
// The script is a subset of the Windows resource-script form, one resource per line:
//
//   NAME TYPE "FILE"     // NAME and TYPE: words without blanks or quotes; FILE relative
//                        // to the script's folder
//
// Blank lines and lines starting with // are skipped; a // comment may also end a line.
// Names and types are stored in capitals, as the Windows resource compiler stores them. Any
// other line, a name given twice for the same type, or a file that cannot be read is an
// error: it is reported as SCRIPT:LINE: error: ... and the tool exits with 1, writing nothing.
// DEPFILE, when given, lists the script and every file for the build system.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

struct ScriptError : std::runtime_error
{
  ScriptError(const std::string& where, const std::string& what)
      : std::runtime_error(where + ": error: " + what)
  {
  }
};

struct Resource
{
  std::string mName;
  std::string mType;
  std::string mPath; // as resolved against the script's folder
  int mLine;
  std::vector<unsigned char> mBytes;
};

std::string Upper(std::string text)
{
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

std::string FolderOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Reads a word (no blanks, no quotes) at pos; empty when there is none.
std::string ReadWord(const std::string& line, size_t& pos)
{
  while (pos < line.size() && IsBlank(line[pos]))
    ++pos;
  const size_t start = pos;
  while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '"')
    ++pos;
  return line.substr(start, pos - start);
}

bool RestIsEmpty(const std::string& line, size_t pos)
{
  while (pos < line.size() && IsBlank(line[pos]))
    ++pos;
  return pos == line.size() || line.compare(pos, 2, "//") == 0;
}

// One script line: false for a blank or comment line, else the resource it names.
bool ParseLine(const std::string& line, const std::string& where, Resource& out)
{
  size_t pos = 0;
  if (RestIsEmpty(line, pos)) return false;
  out.mName = ReadWord(line, pos);
  if (out.mName.empty() || out.mName.compare(0, 2, "//") == 0)
    throw ScriptError(where, "expected a resource name");
  out.mType = ReadWord(line, pos);
  if (out.mType.empty() || out.mType.compare(0, 2, "//") == 0)
    throw ScriptError(where, "expected a resource type after \"" + out.mName + "\"");
  while (pos < line.size() && IsBlank(line[pos]))
    ++pos;
  if (pos == line.size() || line[pos] != '"')
    throw ScriptError(where, "expected the file name in double quotes after \"" + out.mType + "\"");
  const size_t close = line.find('"', pos + 1);
  if (close == std::string::npos) throw ScriptError(where, "file name has no closing quote");
  out.mPath = line.substr(pos + 1, close - pos - 1);
  if (out.mPath.empty()) throw ScriptError(where, "empty file name");
  if (!RestIsEmpty(line, close + 1))
    throw ScriptError(where, "unexpected text after the file name");
  out.mName = Upper(out.mName);
  out.mType = Upper(out.mType);
  return true;
}

std::vector<Resource> ReadScript(const std::string& scriptPath)
{
  std::ifstream script(scriptPath);
  if (!script) throw ScriptError(scriptPath, "cannot open the resource script");
  const std::string folder = FolderOf(scriptPath);
  std::vector<Resource> resources;
  std::string line;
  for (int number = 1; std::getline(script, line); ++number)
  {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = scriptPath + ":" + std::to_string(number);
    Resource resource;
    if (!ParseLine(line, where, resource)) continue;
    for (const Resource& earlier : resources)
      if (earlier.mName == resource.mName && earlier.mType == resource.mType)
        throw ScriptError(where, resource.mType + " resource \"" + resource.mName +
                                     "\" is already defined on line " +
                                     std::to_string(earlier.mLine));
    resource.mLine = number;
    if (resource.mPath[0] != '/') resource.mPath = folder + "/" + resource.mPath;
    std::ifstream file(resource.mPath, std::ios::binary);
    if (!file) throw ScriptError(where, "cannot read \"" + resource.mPath + "\"");
    resource.mBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (resource.mBytes.size() > 0xffffffffu)
      throw ScriptError(where, "\"" + resource.mPath + "\" is larger than 4 GB");
    resources.push_back(std::move(resource));
  }
  return resources;
}

// A C++ string literal of plain text (names and types hold no quotes or backslashes, but
// escape them anyway).
std::string Quoted(const std::string& text)
{
  std::string out = "\"";
  for (char c : text)
  {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Generate(const std::string& scriptPath, const std::vector<Resource>& resources)
{
  std::string out;
  out += "// Generated by vuno_rc from " + scriptPath + ". Do not edit.\n";
  out += "#include \"WinResources.h\"\n\nnamespace\n{\n";
  char hex[8];
  for (size_t i = 0; i < resources.size(); ++i)
  {
    const Resource& r = resources[i];
    out += "// " + r.mName + " " + r.mType + ", " + std::to_string(r.mBytes.size()) + " bytes\n";
    out += "alignas(16) const unsigned char kResource" + std::to_string(i) + "[] = {";
    if (r.mBytes.empty()) out += "0";
    for (size_t b = 0; b < r.mBytes.size(); ++b)
    {
      if (b % 24 == 0) out += "\n";
      std::snprintf(hex, sizeof hex, "0x%02x,", r.mBytes[b]);
      out += hex;
    }
    out += "};\n";
  }
  if (resources.empty()) out += "const unsigned char kNoResource[1] = {0};\n";
  out += "} // namespace\n\nnamespace win32\n{\n";
  out += "extern const ModuleResource kModuleResources[] = {\n";
  for (size_t i = 0; i < resources.size(); ++i)
    out += "    {" + Quoted(resources[i].mName) + ", " + Quoted(resources[i].mType) +
           ", kResource" + std::to_string(i) + ", " + std::to_string(resources[i].mBytes.size()) +
           "u},\n";
  if (resources.empty()) out += "    {\"\", \"\", kNoResource, 0u},\n";
  out += "};\nextern const size_t kModuleResourceCount = " + std::to_string(resources.size()) +
         ";\n} // namespace win32\n";
  return out;
}

// Make's depfile syntax: blanks in paths escaped.
std::string DepPath(const std::string& path)
{
  std::string out;
  for (char c : path)
  {
    if (c == ' ') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

void WriteFile(const std::string& path, const std::string& content)
{
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3 && argc != 4)
  {
    std::fprintf(stderr, "usage: %s SCRIPT OUTPUT.cpp [DEPFILE]\n", argv[0]);
    return 2;
  }
  try
  {
    const std::string scriptPath = argv[1], outputPath = argv[2];
    const std::vector<Resource> resources = ReadScript(scriptPath);
    WriteFile(outputPath, Generate(scriptPath, resources));
    if (argc == 4)
    {
      std::string deps = DepPath(outputPath) + ": " + DepPath(scriptPath);
      for (const Resource& r : resources)
        deps += " \\\n  " + DepPath(r.mPath);
      WriteFile(argv[3], deps + "\n");
    }
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "%s\n", e.what());
    std::remove(argv[2]); // no stale table survives a failed run
    return 1;
  }
  return 0;
}
