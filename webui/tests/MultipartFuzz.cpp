// Fuzz target of the multipart parser: any body, under one of a few content types, must be
// parsed or refused without a crash, and every spool file must be gone once the result is.
// With clang it is a libFuzzer target; otherwise (WEBUI_FUZZ_DRIVER) a fixed-seed driver
// mutates valid bodies for a given number of rounds, run by CTest.

#include <webui/web/MultipartParser.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("webui_multipart_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return path;
}

constexpr const char* kTypes[] = {
    "multipart/form-data; boundary=XyZ",
    "multipart/form-data; boundary=\"a b\"",
    "Multipart/Form-Data; boundary=----WebKitFormBoundary7MA4YWxkTrZu0gW",
    "multipart/form-data; boundary=",
};

void checkOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const char* type = kTypes[data[0] % std::size(kTypes)];
  std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  {
    auto files = webui::MultipartParser::parse(body, type, folder());
    if (files)
      for (const auto& file : *files)
        if (!fs::exists(file.spoolFileName())) std::abort();
  }
  if (!fs::is_empty(folder())) std::abort();  // a spool file outlived its result
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkOne(data, size);
  return 0;
}

#ifdef WEBUI_FUZZ_DRIVER
int main(int argc, char* argv[]) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string seeds[] = {
      std::string(1, '\0') +
          "--XyZ\r\nContent-Disposition: form-data; name=\"data\"; filename=\"a \\\"b\\\".txt\"\r\n"
          "Content-Type: text/plain\r\n\r\nhello\r\n--XyZ\r\nContent-Disposition: form-data; "
          "name=\"x\"\r\n\r\nv\r\n--XyZ--",
      std::string(1, '\1') + "pre\r\n--a b\r\ncontent-disposition: form-data; filename=f\r\n\r\n\r\n--a b--\r\n",
  };
  std::mt19937 random(12345);
  for (int round = 0; round < rounds; ++round) {
    std::string input = seeds[round % std::size(seeds)];
    int edits = 1 + static_cast<int>(random() % 8);
    for (int edit = 0; edit < edits && !input.empty(); ++edit) {
      std::size_t at = random() % input.size();
      switch (random() % 4) {
        case 0:
          input[at] = static_cast<char>(random());
          break;
        case 1:
          input.erase(at, 1 + random() % 6);
          break;
        case 2:
          input.insert(at, input.substr(random() % input.size(), random() % 12));
          break;
        case 3:
          input.insert(at, random() % 2 ? "\r\n" : "--XyZ");
          break;
      }
    }
    checkOne(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  fs::remove_all(folder());
  std::cout << rounds << " bodies parsed or refused\n";
  return 0;
}
#endif
