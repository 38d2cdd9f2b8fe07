// The editor's tool bar and menu images, looked up by their index in the image list.
#pragma once
#include <QIcon>

namespace sonvela {

// The image of that index, drawn from its SVG at 16, 24 and 32 pixels, with a greyed
// picture for the disabled state. An index without an image gives an empty icon, so a
// button bound to it shows its text alone.
QIcon editorIcon(int index);

} // namespace sonvela
