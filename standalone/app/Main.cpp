// Entry point of the OV Sorvane application.
#include "standalone/StndlPluginApp.h"

int main(int argc, char* argv[])
{
    return cmn::StndlPluginApp::run(argc, argv);
}
