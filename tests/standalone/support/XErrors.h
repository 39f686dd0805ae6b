#pragma once

namespace sorvane_test
{

// Inside the application JUCE ignores protocol errors from the X server (a server without a
// window manager lacks some of the atoms JUCE sets on its windows). A test process is not a
// JUCE application, so it asks for the same here before it puts windows on screen.
void ignoreXErrorsLikeTheApplication();

} // namespace sorvane_test
