#pragma once
// Scratch files for fuzz targets whose reader takes a path: one private directory per process,
// made at the first write under the system's temporary directory (TMPDIR) and removed with every
// file in it when the process exits normally. A run that stops on a finding leaves it behind,
// together with the input that libFuzzer saved.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class ScratchFile {
public:
  // Writes size bytes at data into the file name of the process's directory (replacing what it
  // held) and gives its path. Aborts when the directory or the file cannot be made: a target
  // that cannot write its input would report nothing while testing nothing.
  static std::string write(std::string const& name, std::uint8_t const* data, std::size_t size)
  {
    const std::string path = (directory() / name).string();
    // A new file each time: ext4 flushes a file truncated and rewritten in place to the disk
    // when it is closed, which would make every execution wait for the disk.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::abort();
    return path;
  }

private:
  struct Directory {
    std::filesystem::path path;
    Directory()
    {
      std::string pattern = (std::filesystem::temp_directory_path() / "tarvo_fuzz_XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Directory()
    {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };

  static std::filesystem::path const& directory()
  {
    static Directory dir;
    return dir.path;
  }
};
