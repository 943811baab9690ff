// texbake IN.png OUT: writes the baked form of a PNG or JPEG (see
// engine/render/BakedTexture.hpp). The build runs it for every such image under assets/.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/assets/FileRead.hpp"
#include "engine/render/BakedTexture.hpp"
#include "engine/render/ImageDecode.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: texbake IN.png|IN.jpg OUT\n";
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  try {
    eng::FileReadFailure why;
    auto png = eng::ReadRegularFile(in, std::size_t{256} << 20, &why);
    if (!png) throw std::runtime_error(why.text);
    const std::string baked = eng::BakedTexture::Bake(eng::DecodeImage(*png, in), *png);
    // Written beside and renamed: a reader never sees half a file.
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    const std::string tmp = out + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f.write(baked.data(), static_cast<std::streamsize>(baked.size()));
      if (!f.flush()) throw std::runtime_error("cannot write " + tmp);
    }
    std::filesystem::rename(tmp, out);
  } catch (const std::exception& e) {
    std::cerr << "texbake: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
