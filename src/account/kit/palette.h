#pragma once
// Text colours the account screens share where their look is ours to choose. Each reads at least
// 3:1 on the white and light-grey grounds these screens put it on.
namespace TNPalette {

// Secondary text: times, notes, captions, row values and the close crosses of the forms.
inline constexpr const char* kQuietText = "#888888";
// Amounts gained and the voucher kind tags: an orange that white text and a white ground both read.
inline constexpr const char* kGainOrange = "#D46B08";

// The pay ways' discs (pay sheet, top-up) under their white glyphs.
inline constexpr const char* kAlipayBlue = "#1677FF";
inline constexpr const char* kWechatGreen = "#089606";

}  // namespace TNPalette
