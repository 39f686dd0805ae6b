// The standalone application with the tests' compressor in place of the product's processor.
#include "standalone/StndlPluginApp.h"

int main(int argc, char* argv[])
{
    return cmn::StndlPluginApp::run(argc, argv);
}
