// A replay file (--replay) read from arbitrary bytes. A bad file must end in an error
// result; anything thrown is a fault.
#include "app/InputRecording.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    static const auto file = fuzz::WorkDir() / "input.replay";
    fuzz::WriteInput(file, data, size);
    (void)app::LoadRecording(file);
    return 0;
}
