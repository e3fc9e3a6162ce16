#pragma once
// The extension tables the plug-in offers, one per file of the binding
// (each file holds its table, the trampolines into `instance` and the
// instance's methods for that extension). get_extension hands them out.
#include "source/binding/clap_abi.h"

namespace velloranclap
{
extern const clap_plugin_audio_ports audioportsextension;
extern const clap_plugin_params paramsextension;
extern const clap_plugin_state stateextension;
extern const clap_plugin_state_context statecontextextension;
extern const clap_plugin_remote_controls remotecontrolsextension;
extern const clap_plugin_latency latencyextension;
extern const clap_plugin_tail tailextension;
extern const clap_plugin_render renderextension;
extern const clap_plugin_audio_ports_config audioportsconfigextension;
extern const clap_plugin_configurable_audio_ports configurableportsextension;
extern const clap_plugin_surround surroundextension;
extern const clap_plugin_ambisonic ambisonicextension;
extern const clap_plugin_preset_load presetloadextension;
extern const clap_plugin_gui guiextension;
extern const clap_plugin_context_menu contextmenuextension;
extern const clap_plugin_timer_support timerextension;
extern const clap_plugin_posix_fd_support fdextension;
} // namespace velloranclap
