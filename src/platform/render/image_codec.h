#pragma once
// Image decoding through gdk-pixbuf (PNG, JPEG, GIF with its frames), internal to platform/render.
#include "platform/ui/image.h"

namespace plat::render {

class PixbufCodec final : public ImageCodec {
public:
    Result<Frames> decode(std::span<const std::uint8_t> data) override;
};

}  // namespace plat::render
