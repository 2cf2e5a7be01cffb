// Helpers of the fan library tests: the built library bound with dlopen as the program
// binds it, the fan catalogue of the built system database, and rendering checks.
#pragma once

#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fantest {

class SharedLibrary {
public:
  explicit SharedLibrary(const char *file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}
  ~SharedLibrary() {
    if (handle_) dlclose(handle_);
  }
  SharedLibrary(const SharedLibrary &) = delete;
  SharedLibrary &operator=(const SharedLibrary &) = delete;

  explicit operator bool() const { return handle_ != nullptr; }

  template <class Fn> Fn *entry(const char *name) const {
    return handle_ ? reinterpret_cast<Fn *>(dlsym(handle_, name)) : nullptr;
  }

private:
  void *handle_;
};

// Rows of a query through the sqlite3 command-line tool, fields split at "|".
inline std::vector<std::vector<std::string>> query(const std::string &db, const std::string &sql) {
  std::string command = std::string(SQLITE3) + " -readonly -separator '|' '" + db + "' \"" + sql + "\"";
  std::vector<std::vector<std::string>> rows;
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return rows;
  char line[4096];
  while (fgets(line, sizeof line, pipe.get())) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::vector<std::string> fields;
    std::stringstream in(text);
    for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
    rows.push_back(fields);
  }
  return rows;
}

struct CatalogueFan {
  std::string size, name, number;
  int variant = 0, count = 0;
  double kFactor = 0, motorPower = 0, maxSpeed = 0;
  std::string volt;
};

struct SeriesSize {
  std::string name;
  double qmin = 0, qmax = 0;
  double nominal() const { return std::stod(name) / 1000; } // sizes are named by l/s
};

inline std::vector<SeriesSize> compactSizes() {
  std::vector<SeriesSize> sizes;
  for (auto &r : query(SYSDATA_DB, "SELECT AGG_SIZE, QMIN, QMAX FROM agg_size WHERE AGG_SERIE_ID = 2 ORDER BY QMIN"))
    sizes.push_back({r.at(0), std::stod(r.at(1)), std::stod(r.at(2))});
  return sizes;
}

// The EC candidates of a size with their first motor row, in fan_var order.
inline std::vector<CatalogueFan> candidates(const std::string &size) {
  std::vector<CatalogueFan> fans;
  std::string sql = "SELECT f.agg_size, f.fan_data_name, f.fan_nr, f.fan_var, f.fan_count, f.k_faktor, m.EFFEKT, "
                    "m.MAX_VARVTAL, m.VOLT "
                    "FROM fan_data f JOIN motor_data m ON m.fan_data_id = f.fan_data_id "
                    "WHERE f.agg_serie = 2 AND f.fan_motor_type = 'EC' AND f.agg_size = '" +
                    size + "' ORDER BY f.fan_var";
  for (auto &r : query(SYSDATA_DB, sql))
    fans.push_back({r.at(0), r.at(1), r.at(2), std::stoi(r.at(3)), std::stoi(r.at(4)), std::stod(r.at(5)),
                    std::stod(r.at(6)), std::stod(r.at(7)), r.at(8)});
  return fans;
}

// Width and height of a PNG file from its header; 0 x 0 when it is not a PNG.
inline std::pair<int, int> pngSize(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char *>(h), sizeof h);
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  auto be32 = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be32(16), be32(20)};
}

// Renders an SVG file with rsvg-convert; the PNG's size, 0 x 0 when rendering failed.
inline std::pair<int, int> renderSvg(const std::filesystem::path &svg, const std::filesystem::path &png) {
  std::string command = std::string(RSVG_CONVERT) + " -o '" + png.string() + "' '" + svg.string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) return {0, 0};
  return pngSize(png);
}

// A fresh folder for one test's files, removed with everything in it afterwards.
class ScratchFolder {
public:
  explicit ScratchFolder(const std::string &name)
      : path_(std::filesystem::temp_directory_path() / ("solvo-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;

  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }
  std::string string() const { return path_.string(); }

private:
  std::filesystem::path path_;
};

} // namespace fantest
