/*
 * Declares the C structures, constants and identifier strings through which a host and the plug-in
 * call each other. The tables are passed by address across a binary boundary, so the order and
 * width of the fields are the contract, and their names are not. Control enters at
 * clap_plugin_entry, passes through a factory to a clap_plugin, and from there either side asks
 * the other for optional tables by identifier string. Outside the entry, callbacks receive the
 * object or table they belong to as first argument, which leads back to private data through a
 * void pointer. The assertions at the end turn a shifted field into a compile error.
 */
#pragma once
// The parts of the CLAP C ABI (version 1.2) that the plug-in uses, declared by
// hand. Every structure is checked against the x86-64 / AArch64 LP64 layout
// that hosts built from the official headers use: a slip here is a crash in a
// user's host, so each size and key offset carries a static_assert.
#include <cstddef>
#include <cstdint>

extern "C" {

// ---- basics -----------------------------------------------------------------

struct clap_version
{
    // Three 32-bit words make 12 bytes with 4-byte alignment. Where a pointer follows, as in the
    // entry, the descriptor and the host, it starts at 16 and the 4 bytes between are padding.
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

using clap_id = uint32_t;
// All bits set, and reserved, so no real parameter, port or page may take this id. It stands for
// "none" in an empty remote-control slot and in in_place_pair.
constexpr clap_id clap_invalid_id = UINT32_MAX;
// The initialiser fills the fields in declaration order: major 1, minor 2, revision 7. The version
// comes first in the structures that carry it, so a reader can judge it before relying on the
// fields behind it.
constexpr clap_version clap_version_current { 1, 2, 7 };

// Names are stored inline in structures the caller allocates, and the terminating zero counts, so
// 255 bytes of text fit. Another size would move whatever follows a name: flags in
// clap_audio_port_info sits at 260 because the name fills bytes 4 to 259.
constexpr std::size_t clap_name_size = 256;
// Sizes the module path in clap_param_info, which occupies bytes 272 to 1295 there.
constexpr std::size_t clap_path_size = 1024;

// The factory and the host callbacks mention pointers to these two before their layouts are given;
// a declaration is enough, since the size of a pointer does not depend on what it points to.
struct clap_host;
struct clap_plugin;

// ---- entry and factory ------------------------------------------------------

struct clap_plugin_entry
{
    clap_version version;
    // Has to succeed before get_factory is used. After false the host leaves the library alone,
    // deinit included, so a failing init must undo its own partial work.
    bool (*init) (const char* plugin_path);
    void (*deinit)();
    // The result is untyped because one door serves several factories: the id decides whether the
    // pointer is read as clap_plugin_factory or as clap_preset_discovery_factory. Null answers an
    // id that is not offered.
    const void* (*get_factory) (const char* factory_id);
};

// The strings are pointers rather than inline arrays, so their storage has to last as long as the
// host may read the descriptor; static data is the simple way to meet that.
struct clap_plugin_descriptor
{
    clap_version version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version_text; // "version" in the standard
    const char* description;
    // An array of C strings without a count: its last element must be a null pointer, or the host
    // reads on past the end.
    const char* const* features;
};

struct clap_plugin_factory
{
    // The host counts first, then asks for descriptors 0 to count - 1, and creates by the id it
    // found in one of them.
    uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
    // The instance keeps the host pointer for its whole life but may not call through it yet: host
    // callbacks open up with clap_plugin's init. Null reports an unknown id or a failure.
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host,
                                         const char* plugin_id);
};

// ---- host -------------------------------------------------------------------

struct clap_host
{
    clap_version version;
    // Private to the host. The plug-in leaves it alone and passes the whole clap_host back, from
    // which the host finds its own object.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    // The first field already takes the name `version`, hence the other name for the text.
    // Position alone matters to the host: this pointer sits at offset 48.
    const char* version_text;
    // The identifier decides which clap_host_ table the pointer is cast to. Null means that the
    // host lacks the extension, so each result needs a test before use.
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    // The three requests may come from any thread because they only leave a wish. The host acts
    // later: it deactivates and activates again, resumes processing, or calls on_main_thread.
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    void (*request_callback) (const clap_host* host);
};

// ---- events -----------------------------------------------------------------

struct clap_event_header
{
    // Bytes of the whole event, this header included: 56 for a parameter value, 20 for a gesture.
    // A receiver can thus copy or skip an event whose type it does not know.
    uint32_t size;
    // Frame offset inside the current block, so it stays below frames_count. A processor that
    // wants sample accuracy splits the block at these offsets.
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

// Type numbers are unique within one space only. A 5 means a parameter value if space_id is 0 and
// may be anything else in another space, so both fields need testing before the header is cast.
constexpr uint16_t clap_core_event_space_id = 0;
// The type selects the structure behind the header: 5 is clap_event_param_value, 6 is
// clap_event_param_mod, 7 and 8 share clap_event_param_gesture, and 9 is clap_event_transport.
constexpr uint16_t clap_event_param_value_type = 5;
constexpr uint16_t clap_event_param_mod_type = 6;
constexpr uint16_t clap_event_param_gesture_begin_type = 7;
constexpr uint16_t clap_event_param_gesture_end_type = 8;
constexpr uint16_t clap_event_transport_type = 9;

struct clap_event_param_value
{
    // Must stay the first member: event lists hand out pointers to headers, and a reader turns
    // such a pointer into one to this structure.
    clap_event_header header;
    clap_id param_id;
    // The pointer the plug-in gave out in clap_param_info, returned to spare a lookup by id. It
    // may be null, in which case param_id has to do. As a pointer it needs offset 24, leaving 4
    // bytes of padding after param_id.
    void* cookie;
    // In this and the next three fields -1 is a wildcard. With all four at -1 the event addresses
    // the parameter as a whole rather than one voice.
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // A plain value between the parameter's min_value and max_value, not a normalised 0 to 1. The
    // key ends at byte 42, so six bytes of padding bring the double to 48.
    double value;
};

// Begin and end have the same shape and differ in header.type alone. A begin needs its matching
// end, since the host takes the span between them as the user holding the control.
struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

using clap_beattime = int64_t;
using clap_sectime = int64_t;
// Positions are integers counting 1/2^31 of a beat or second: multiply to encode, divide to
// decode. 1.5 beats become 3221225472, already too large for 32 signed bits, hence the int64_t
// types. A power of two makes the scaling itself exact in a double.
constexpr double clap_fixedpoint_factor = 2147483648.0; // 2^31

constexpr uint32_t clap_transport_has_tempo = 1u << 0;
// The four "has" bits tell which fields of the transport hold data; a reader tests the bit first,
// because an undeclared field may contain anything. A host that plays with a tempo and a beat
// position sets 1 + 2 + 16 = 19.
constexpr uint32_t clap_transport_has_beats_timeline = 1u << 1;
constexpr uint32_t clap_transport_has_seconds_timeline = 1u << 2;
constexpr uint32_t clap_transport_has_time_signature = 1u << 3;
constexpr uint32_t clap_transport_is_playing = 1u << 4;
constexpr uint32_t clap_transport_is_recording = 1u << 5;
constexpr uint32_t clap_transport_is_loop_active = 1u << 6;
constexpr uint32_t clap_transport_is_within_pre_roll = 1u << 7;

struct clap_event_transport
{
    clap_event_header header;
    // Not the flags of the header, which sit at offset 12 and describe the event. This word at 16
    // takes the clap_transport bits.
    uint32_t flags;
    // Both positions are fixed-point numbers and have to be divided by clap_fixedpoint_factor
    // before they are used as beats or seconds.
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    // Tempo change for each sample, which lets a ramp run on between two transport events: after n
    // samples the tempo is tempo + n * tempo_inc.
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    // The two 16-bit halves of the time signature close the structure at 100 + 2 + 2 = 104, a
    // multiple of 8, so no tail padding is needed.
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

struct clap_input_events
{
    void* ctx;
    // The events come sorted by time, so one forward pass beside the audio loop is enough. Indices
    // run from 0 to size - 1.
    uint32_t (*size) (const clap_input_events* list);
    // The event stays the property of the list. Whatever has to outlast the call that delivered
    // the list must be copied, using header.size.
    const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
};

struct clap_output_events
{
    void* ctx;
    // The host takes a copy, so an event built on the stack will do, provided header.size is
    // right. False means that the event was not queued. Events have to be pushed in time order.
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

// ---- process ----------------------------------------------------------------

struct clap_audio_buffer
{
    // Indexed by channel, then by frame: data32[1][0] is the first sample of the second channel. A
    // buffer uses either this or data64, and the other may be null; 64-bit data comes only to
    // ports that declare support for it.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit n says that channel n holds one value for the whole block; both channels of a stereo
    // buffer give 3. It is a hint for shortcuts, so the samples themselves still have to be filled
    // in.
    uint64_t constant_mask;
};

struct clap_process
{
    // A running sample count across blocks, or -1 when the host has none. It is signed for that
    // reason.
    int64_t steady_time;
    // Lies within the minimum and maximum given to activate, so buffers sized for the maximum
    // there are large enough here.
    uint32_t frames_count;
    // May be null when the host has no transport to report, so it needs a test before its flags
    // are read.
    const clap_event_transport* transport;
    // The const covers the buffer records, not the samples behind their pointers. Where a port
    // pair allows in-place work, an input and an output channel can be the same memory, and
    // writing the output then overwrites the input.
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

using clap_process_status = int32_t;
// Zero is the failure here, against the habit of zero for success: a value-initialised status
// reports an error, after which the host discards the output.
constexpr clap_process_status clap_process_error = 0;
constexpr clap_process_status clap_process_continue = 1;
// The nonzero answers tell the host how soon it may stop calling. This one leaves the decision to
// the loudness of the output.
constexpr clap_process_status clap_process_continue_if_not_quiet = 2;
// Asks the host to go on for the length that clap_plugin_tail reports, so it needs that extension
// to mean anything.
constexpr clap_process_status clap_process_tail = 3;
// Nothing more to do until an event arrives or the input changes.
constexpr clap_process_status clap_process_sleep = 4;

// ---- plugin -----------------------------------------------------------------

struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    // The way from the C table back to the plug-in's own object: each function below gets the
    // address of this structure and casts this pointer.
    void* plugin_data;
    // Follows create_plugin and is the first point where the host's extensions may be fetched.
    // After false the host still calls destroy, so destroy has to cope with an object that is half
    // set up.
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    // The calls nest: activate, start_processing, process as often as needed, stop_processing,
    // deactivate. Sample rate and block limits stay fixed in between, which makes this main-thread
    // call the place for allocations that process must avoid.
    bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                      uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    // This, stop_processing, reset and process belong to the audio thread, unlike activate and
    // deactivate around them, so they should neither block nor allocate.
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    // Clears running audio state such as delay lines and voices while the parameter values stay as
    // they are.
    void (*reset) (const clap_plugin* plugin);
    clap_process_status (*process) (const clap_plugin* plugin, const clap_process* process);
    // The counterpart of the host's get_extension: it returns a clap_plugin_ table chosen by id,
    // or null. The table must stay valid while the instance lives, which a static constant gives.
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    // The reply to request_callback, used to move work from the audio thread to the main thread.
    void (*on_main_thread) (const clap_plugin* plugin);
};

// ---- streams ----------------------------------------------------------------

struct clap_istream
{
    void* ctx;
    // Returns the bytes delivered, 0 at the end and -1 on error. It may deliver less than asked,
    // so the caller loops: a request for 100 bytes can arrive as 64 and then 36.
    int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    // May accept only part of the buffer, so a writer advances by the returned count and tries
    // again until all is out; -1 is an error.
    int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);
};

// ---- extensions: plug-in side -----------------------------------------------

constexpr uint32_t clap_audio_port_is_main = 1u << 0;
// Permission for the host to fill data64. The preference bit after it has meaning only together
// with this one, so a port that prefers doubles sets 2 + 4 = 6.
constexpr uint32_t clap_audio_port_supports_64bits = 1u << 1;
constexpr uint32_t clap_audio_port_prefers_64bits = 1u << 2;
// Ties the ports that carry this bit together: the host must give them all 32-bit or all 64-bit
// data in a block.
constexpr uint32_t clap_audio_port_requires_common_sample_size = 1u << 3;

struct clap_audio_port_info
{
    // Identifies the port across rescans, whereas the index passed to get is just its place in the
    // current list.
    clap_id id;
    char name[clap_name_size];
    uint32_t flags;
    uint32_t channel_count;
    // Compared as text, not by address, with strings such as "mono" or "stereo"; null leaves the
    // type open. The pointer needs alignment 8, so 4 bytes of padding follow channel_count.
    const char* port_type;
    // Id of the port in the other direction that may share its buffer, or clap_invalid_id to keep
    // the buffers apart.
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    // Inputs and outputs are numbered separately, so index 0 can exist on both sides and is_input
    // has to go along with it.
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

// Values are whole numbers although they travel as double, so the receiver converts them to an
// integer.
constexpr uint32_t clap_param_is_stepped = 1u << 0;
constexpr uint32_t clap_param_is_periodic = 1u << 1;
constexpr uint32_t clap_param_is_hidden = 1u << 2;
constexpr uint32_t clap_param_is_readonly = 1u << 3;
constexpr uint32_t clap_param_is_bypass = 1u << 4;
constexpr uint32_t clap_param_is_automatable = 1u << 5;
// The bit positions are fixed by the standard, gaps included, and must not be closed up. A stepped
// parameter with automation and modulation has 1 + 32 + 1024 = 1057.
constexpr uint32_t clap_param_is_modulatable = 1u << 10;
constexpr uint32_t clap_param_requires_process = 1u << 15;
// Refines the stepped flag and does not replace it: an enumeration sets 1 + 65536 = 65537.
constexpr uint32_t clap_param_is_enum = 1u << 16;

struct clap_param_info
{
    // Projects and automation refer to this id, so it has to stay the same for a parameter even if
    // its index moves.
    clap_id id;
    uint32_t flags;
    // Comes back in parameter events. It has to remain valid until the host is told to rescan the
    // parameter information.
    void* cookie;
    char name[clap_name_size];
    // Group path for the host's parameter tree, with a slash between levels.
    char module[clap_path_size];
    // The range in plain units, as used by values and modulation alike. 272 + 1024 = 1296 is a
    // multiple of 8, so the doubles need no padding.
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    uint32_t (*count) (const clap_plugin* plugin);
    // Takes an index from 0 to count - 1, while the functions after it take the clap_id that this
    // one reports. The two are both uint32_t, so the compiler does not notice a mix-up.
    bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    // Writes into the caller's buffer, and the capacity includes the terminating zero. A text that
    // is too long has to be cut rather than run over the end.
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer,
                           uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text,
                           double* out_value);
    // Carries parameter events in both directions when no audio runs. It is not called at the same
    // time as process, but on an active plug-in it does come on the audio thread.
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

struct clap_plugin_state
{
    // The host does not look into the bytes, so load must be able to find the end and the version
    // of the data by itself.
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_plugin_latency
{
    // In samples. The host caches it, so a change has to be announced through clap_host_latency.
    uint32_t (*get) (const clap_plugin* plugin);
};

struct clap_plugin_tail
{
    // In samples; INT32_MAX or more stands for an endless tail.
    uint32_t (*get) (const clap_plugin* plugin);
};

using clap_plugin_render_mode = int32_t;
constexpr clap_plugin_render_mode clap_render_realtime = 0;
constexpr clap_plugin_render_mode clap_render_offline = 1;

struct clap_plugin_render
{
    // True keeps the host from rendering faster than real time, which matters for plug-ins bound
    // to hardware.
    bool (*has_hard_realtime_requirement) (const clap_plugin* plugin);
    bool (*set) (const clap_plugin* plugin, clap_plugin_render_mode mode);
};

// ---- extensions: host side --------------------------------------------------

constexpr uint32_t clap_param_rescan_values = 1u << 0;
constexpr uint32_t clap_param_rescan_text = 1u << 1;
constexpr uint32_t clap_param_rescan_info = 1u << 2;
// The strongest request, for parameters that appear or vanish, and allowed only while the plug-in
// is not active. The weaker bits refresh values, texts or descriptions and can be combined, for
// example 1 + 2 = 3.
constexpr uint32_t clap_param_rescan_all = 1u << 3;

struct clap_host_params
{
    void (*rescan) (const clap_host* host, uint32_t flags);
    void (*clear) (const clap_host* host, clap_id param_id, uint32_t flags);
    // For a value changed outside process, as in an editor: the host answers with flush, or with
    // process if it is running. Not meant for the audio thread, which gets its chance in process
    // anyway.
    void (*request_flush) (const clap_host* host);
};

struct clap_host_state
{
    // Tells the host that the project has unsaved changes. Parameter changes sent as events
    // already imply it, so it serves state outside the parameters.
    void (*mark_dirty) (const clap_host* host);
};

struct clap_host_latency
{
    // Belongs on the main thread around activation, since the host must realign its tracks. An
    // active plug-in therefore first asks for a restart.
    void (*changed) (const clap_host* host);
};

struct clap_host_tail
{
    // Comes from the audio thread, unlike the latency notice above, because a tail may change
    // while processing.
    void (*changed) (const clap_host* host);
};

// ---- extensions: port layouts -----------------------------------------------

constexpr uint32_t clap_audio_ports_rescan_names = 1u << 0;
constexpr uint32_t clap_audio_ports_rescan_flags = 1u << 1;
constexpr uint32_t clap_audio_ports_rescan_channel_count = 1u << 2;
constexpr uint32_t clap_audio_ports_rescan_port_type = 1u << 3;
constexpr uint32_t clap_audio_ports_rescan_in_place_pair = 1u << 4;
// The list itself changed, with ports added or removed; this needs an inactive plug-in, while new
// names do not.
constexpr uint32_t clap_audio_ports_rescan_list = 1u << 5;

struct clap_host_audio_ports
{
    // Asked with a single bit before rescan is called with it, since hosts differ in what they can
    // refresh.
    bool (*is_rescan_flag_supported) (const clap_host* host, uint32_t flag);
    void (*rescan) (const clap_host* host, uint32_t flags);
};

struct clap_audio_ports_config
{
    clap_id id;
    char name[clap_name_size];
    uint32_t input_port_count;
    uint32_t output_port_count;
    // Guards the two fields after it, which carry no meaning when it is false. The bool at 268
    // leaves three bytes of padding before the count at 272.
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get) (const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
    // Takes the id from the configuration, not its index, and needs an inactive plug-in. The host
    // reads the ports again afterwards, because their number and width may differ.
    bool (*select) (const clap_plugin* plugin, clap_id config_id);
};

// One wish for one port. The host passes an array of these, so they are judged together and not
// one by one.
struct clap_audio_port_configuration_request
{
    bool is_input;
    uint32_t port_index;
    uint32_t channel_count;
    const char* port_type;
    const void* port_details; // surround: const uint8_t* channel map; ambisonic: const clap_ambisonic_config*
};

struct clap_plugin_configurable_audio_ports
{
    // A pure question that leaves the ports untouched. apply_configuration then takes the same
    // array and carries it out completely or not at all, so false means that the old layout still
    // stands.
    bool (*can_apply_configuration) (const clap_plugin* plugin, const clap_audio_port_configuration_request* requests,
                                     uint32_t request_count);
    bool (*apply_configuration) (const clap_plugin* plugin, const clap_audio_port_configuration_request* requests,
                                 uint32_t request_count);
};

// Speaker positions of a surround channel map.
constexpr uint8_t clap_surround_fl = 0;
// A position serves as a channel's value in a map and as a bit number in a mask. Front left and
// right give 1 + 2 = 3; positions 0 to 5 together give 63.
constexpr uint8_t clap_surround_fr = 1;
constexpr uint8_t clap_surround_fc = 2;
constexpr uint8_t clap_surround_lfe = 3;
constexpr uint8_t clap_surround_bl = 4;
constexpr uint8_t clap_surround_br = 5;
// Side speakers are not the next numbers after the back pair: 6 to 8 belong to other positions.
// Six channels with sides in place of backs have the mask 1 + 2 + 4 + 8 + 512 + 1024 = 1551.
constexpr uint8_t clap_surround_sl = 9;
constexpr uint8_t clap_surround_sr = 10;
// A count, one past the highest position, so a valid entry of a map is below 18.
constexpr uint8_t clap_surround_positions = 18; // FL .. TBR

struct clap_plugin_surround
{
    bool (*is_channel_mask_supported) (const clap_plugin* plugin, uint64_t channel_mask);
    // Writes one position for each channel in channel order and returns how many it wrote, which
    // must not exceed the capacity. A stereo port writes 0 and 1 and returns 2.
    uint32_t (*get_channel_map) (const clap_plugin* plugin, bool is_input, uint32_t port_index, uint8_t* channel_map,
                                 uint32_t channel_map_capacity);
};

constexpr uint32_t clap_ambisonic_ordering_fuma = 0;
// Ordering and normalisation are separate choices with their own numbering, so a 1 here and a 1
// there say different things. Both have to match, or channels get swapped or scaled wrongly.
constexpr uint32_t clap_ambisonic_ordering_acn = 1;
constexpr uint32_t clap_ambisonic_normalization_maxn = 0;
constexpr uint32_t clap_ambisonic_normalization_sn3d = 1;

struct clap_ambisonic_config
{
    uint32_t ordering;
    uint32_t normalization;
};

struct clap_plugin_ambisonic
{
    bool (*is_config_supported) (const clap_plugin* plugin, const clap_ambisonic_config* config);
    // Input and output may use different conventions, hence the direction beside the port index.
    bool (*get_config) (const clap_plugin* plugin, bool is_input, uint32_t port_index, clap_ambisonic_config* config);
};

// ---- presets ------------------------------------------------------------------

constexpr uint32_t clap_preset_discovery_location_file = 0;
// The kinds are plain numbers to compare; the content flags after them are bits to combine.
constexpr uint32_t clap_preset_discovery_location_plugin = 1;
constexpr uint32_t clap_preset_discovery_is_factory_content = 1u << 0;
constexpr uint32_t clap_preset_discovery_is_user_content = 1u << 1;

using clap_timestamp = uint64_t;

struct clap_universal_plugin_id
{
    // Names the plug-in format that the id belongs to, such as "clap", since an id alone could
    // clash between formats.
    const char* abi;
    const char* id;
};

// Supplied by the host and called by the provider while it reads a location. begin_preset opens an
// entry, and the calls after it describe that entry until the next begin_preset.
struct clap_preset_discovery_metadata_receiver
{
    void* receiver_data;
    void (*on_error) (const clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                      const char* error_message);
    // The key picks one preset inside a container that holds several and goes back unchanged to
    // from_location. False tells the provider to stop reporting.
    bool (*begin_preset) (const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                          const char* load_key);
    void (*add_plugin_id) (const clap_preset_discovery_metadata_receiver* receiver,
                           const clap_universal_plugin_id* plugin_id);
    void (*set_soundpack_id) (const clap_preset_discovery_metadata_receiver* receiver, const char* soundpack_id);
    // Overrides the flags of the location for this preset; without the call the location's flags
    // apply.
    void (*set_flags) (const clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (*add_creator) (const clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (*set_description) (const clap_preset_discovery_metadata_receiver* receiver, const char* description);
    // Seconds since the Unix epoch, with 0 for an unknown time.
    void (*set_timestamps) (const clap_preset_discovery_metadata_receiver* receiver, clap_timestamp creation_time,
                            clap_timestamp modification_time);
    void (*add_feature) (const clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (*add_extra_info) (const clap_preset_discovery_metadata_receiver* receiver, const char* key,
                            const char* value);
};

struct clap_preset_discovery_filetype
{
    const char* name;
    const char* description;
    // Written without the leading dot.
    const char* file_extension;
};

struct clap_preset_discovery_location
{
    uint32_t flags;
    const char* name;
    // A 32-bit number between two pointers: it sits at 16, and four bytes of padding follow before
    // location at 24.
    uint32_t kind;
    const char* location; // null for presets bundled in the plug-in
};

struct clap_preset_discovery_soundpack
{
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp release_timestamp;
};

struct clap_preset_discovery_provider_descriptor
{
    clap_version version;
    const char* id;
    const char* name;
    const char* vendor;
};

struct clap_preset_discovery_provider
{
    const clap_preset_discovery_provider_descriptor* desc;
    void* provider_data;
    // The provider makes its declarations to the indexer in here; the declare functions are not
    // meant for any other moment.
    bool (*init) (const clap_preset_discovery_provider* provider);
    void (*destroy) (const clap_preset_discovery_provider* provider);
    // The host walks the declared locations and calls this for each find. The answer travels
    // through the receiver, and the returned bool says only whether reading worked.
    bool (*get_metadata) (const clap_preset_discovery_provider* provider, uint32_t location_kind,
                          const char* location, const clap_preset_discovery_metadata_receiver* metadata_receiver);
    const void* (*get_extension) (const clap_preset_discovery_provider* provider, const char* extension_id);
};

struct clap_preset_discovery_indexer
{
    clap_version version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version_text; // "version" in the standard
    // Private to the host, like host_data in clap_host; provider_data is its mirror on the
    // plug-in's side.
    void* indexer_data;
    bool (*declare_filetype) (const clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_filetype* filetype);
    bool (*declare_location) (const clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_location* location);
    bool (*declare_soundpack) (const clap_preset_discovery_indexer* indexer,
                               const clap_preset_discovery_soundpack* soundpack);
    const void* (*get_extension) (const clap_preset_discovery_indexer* indexer, const char* extension_id);
};

struct clap_preset_discovery_factory
{
    uint32_t (*count) (const clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor* (*get_descriptor) (const clap_preset_discovery_factory* factory,
                                                                        uint32_t index);
    // The provider gets its indexer here, keeps it, and first uses it in init. The host ends the
    // provider's life with destroy.
    const clap_preset_discovery_provider* (*create) (const clap_preset_discovery_factory* factory,
                                                     const clap_preset_discovery_indexer* indexer,
                                                     const char* provider_id);
};

struct clap_plugin_preset_load
{
    // Takes the same three values that discovery reported: kind, location and load key. For
    // presets inside the plug-in the location is null and the key alone decides.
    bool (*from_location) (const clap_plugin* plugin, uint32_t location_kind, const char* location,
                           const char* load_key);
};

struct clap_host_preset_load
{
    void (*on_error) (const clap_host* host, uint32_t location_kind, const char* location, const char* load_key,
                      int32_t os_error, const char* msg);
    // Reports success with the same values, so the host can mark the preset in its browser even if
    // the plug-in's own interface started the load.
    void (*loaded) (const clap_host* host, uint32_t location_kind, const char* location, const char* load_key);
};

// ---- parameter modulation, remote controls, state context ---------------------

// A modulation offset on top of a parameter's value, in the parameter's own
// units; 0 ends it. Same layout as clap_event_param_value.
struct clap_event_param_mod
{
    // The type in this header must be 6. The layout equals that of a value event, so a wrong type
    // would make an offset pass for a new value without any error.
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // Replaces the earlier offset and does not add to it. A value of 0.5 with amount 0.2 sounds as
    // 0.7, while 0.5 is still what gets saved and reported.
    double amount;
};

// Part of the layout: eight ids of 4 bytes fill bytes 516 to 547 of the page, so the number cannot
// change.
constexpr uint32_t clap_remote_controls_count = 8;

struct clap_remote_controls_page
{
    char section_name[clap_name_size];
    // Stays the same for a page so that suggest_page can refer to it; get goes by index instead.
    clap_id page_id;
    char page_name[clap_name_size];
    clap_id param_ids[clap_remote_controls_count]; // clap_invalid_id for an empty control
    bool is_for_preset;
};

struct clap_plugin_remote_controls
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get) (const clap_plugin* plugin, uint32_t page_index, clap_remote_controls_page* page);
};

struct clap_host_remote_controls
{
    void (*changed) (const clap_host* host);
    void (*suggest_page) (const clap_host* host, clap_id page_id);
};

constexpr uint32_t clap_state_context_for_preset = 1;
constexpr uint32_t clap_state_context_for_duplicate = 2;
// Contexts are numbers, not bits: 3 is the project context and not a combination of preset and
// duplicate.
constexpr uint32_t clap_state_context_for_project = 3;

// The same save and load as clap_plugin_state with the purpose added. Data written through either
// interface has to load through the other, so the context may change what is applied but not the
// format.
struct clap_plugin_state_context
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream, uint32_t context_type);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream, uint32_t context_type);
};

// ---- host services ------------------------------------------------------------

using clap_log_severity = int32_t;
constexpr clap_log_severity clap_log_debug = 0;
constexpr clap_log_severity clap_log_info = 1;
constexpr clap_log_severity clap_log_warning = 2;
constexpr clap_log_severity clap_log_error = 3;
constexpr clap_log_severity clap_log_fatal = 4;
// The last two values name the side at fault and are no higher degrees of severity, yet a test for
// "error or above" includes them.
constexpr clap_log_severity clap_log_host_misbehaving = 5;
constexpr clap_log_severity clap_log_plugin_misbehaving = 6;

struct clap_host_log
{
    void (*log) (const clap_host* host, clap_log_severity severity, const char* msg);
};

struct clap_host_thread_check
{
    // Lets code assert which thread it runs on. While the host holds the audio thread still, both
    // answers can be meaningful for one system thread, so they are asked separately.
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};

// ---- gui and the host's event loop --------------------------------------------

using clap_xwnd = unsigned long;

struct clap_window
{
    // The tag that says which member of the union holds the handle; "x11" selects the window
    // number. Compared as text.
    const char* api;
    union
    {
        void* cocoa;
        // An unsigned long has 8 bytes on LP64, the size of a pointer, so the members of the union
        // cover the same bytes 8 to 15.
        clap_xwnd x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    // Width and height of the ratio count only when preserve_aspect_ratio is set. Three bools and
    // one byte of padding put this at offset 4.
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    // First step of the editor's life: create, then scale and size, then set_parent or
    // set_transient, then show. destroy frees it, and create may follow again.
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    // A factor for interfaces that work in physical pixels. False says that the plug-in ignores
    // it, for example because it reads the scale from the system.
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // Reads a proposed size and overwrites it with the nearest one that works, without resizing.
    // The host passes the result to set_size.
    bool (*adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
    // For an embedded editor, whose window becomes a child of the host's; set_transient is its
    // counterpart for a floating one, which just stays above the host's window.
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

// The host's side of "clap.gui": every function may be called from any thread.
// request_resize answers whether the host takes the new size (it need not call
// set_size then); closed tells the host a floating window went away (with
// was_destroyed the host must call destroy).
struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    // False means that the old size stays, so the plug-in must not draw at the new one.
    bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    void (*closed) (const clap_host* host, bool was_destroyed);
};

struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support
{
    // The host picks the id and returns it through the pointer; on_timer then gets that id, which
    // tells several timers apart. The period is a wish the host may round.
    bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

using clap_posix_fd_flags = uint32_t;
constexpr clap_posix_fd_flags clap_posix_fd_read = 1u << 0;
// Readiness bits, used both for what to watch and for what happened. Watching both directions is 1
// + 2 = 3.
constexpr clap_posix_fd_flags clap_posix_fd_write = 1u << 1;
constexpr clap_posix_fd_flags clap_posix_fd_error = 1u << 2;

struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin* plugin, int fd, clap_posix_fd_flags flags);
};

struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host* host, int fd, clap_posix_fd_flags flags);
    // Changes the watched bits without registering again. A writable descriptor stays ready, so
    // the write bit is to be dropped once nothing is left to send, or on_fd keeps firing.
    bool (*modify_fd) (const clap_host* host, int fd, clap_posix_fd_flags flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};

// ---- context menus ------------------------------------------------------------

// What a menu is for: the whole plug-in, or one parameter (id = its clap_id).
// A null target means the whole plug-in.
constexpr uint32_t clap_context_menu_target_kind_global = 0;
constexpr uint32_t clap_context_menu_target_kind_param = 1;

struct clap_context_menu_target
{
    uint32_t kind;
    // Read only when kind is the parameter kind.
    clap_id id;
};

// Item kinds and the data each passes to add_item.
using clap_context_menu_item_kind = uint32_t;
// The kind decides how the untyped item_data is read, so kind and structure must be passed as the
// pairs named here. A submenu is opened and closed by two items, and what is added between them
// lies inside it.
constexpr clap_context_menu_item_kind clap_context_menu_kind_entry = 0;         // clap_context_menu_entry
constexpr clap_context_menu_item_kind clap_context_menu_kind_check_entry = 1;   // clap_context_menu_check_entry
constexpr clap_context_menu_item_kind clap_context_menu_kind_separator = 2;     // no data
constexpr clap_context_menu_item_kind clap_context_menu_kind_begin_submenu = 3; // clap_context_menu_submenu
constexpr clap_context_menu_item_kind clap_context_menu_kind_end_submenu = 4;   // no data
constexpr clap_context_menu_item_kind clap_context_menu_kind_title = 5;         // clap_context_menu_item_title

struct clap_context_menu_entry
{
    const char* label;
    bool is_enabled;
    // Chosen by the side that adds the entry and handed back to that side's perform, so host and
    // plug-in may use equal numbers without a clash.
    clap_id action_id;
};

struct clap_context_menu_check_entry
{
    const char* label;
    bool is_enabled;
    // Shares the padding after is_enabled: the two bools lie at 8 and 9, and action_id stays at 12
    // as in the plain entry.
    bool is_checked;
    clap_id action_id;
};

struct clap_context_menu_item_title
{
    const char* title;
    bool is_enabled;
};

struct clap_context_menu_submenu
{
    const char* label;
    bool is_enabled;
};

// Filled by whoever populates; used only on the thread that handed it out.
struct clap_context_menu_builder
{
    void* ctx;
    // False means that the item was not added. After a refused begin of a submenu its end must be
    // left out too, or it would close an outer level.
    bool (*add_item) (const clap_context_menu_builder* builder, clap_context_menu_item_kind item_kind,
                      const void* item_data);
    bool (*supports) (const clap_context_menu_builder* builder, clap_context_menu_item_kind item_kind);
};

// Main thread, both sides: populate adds one's items for a target, perform
// runs an action that one's populate gave out.
struct clap_plugin_context_menu
{
    bool (*populate) (const clap_plugin* plugin, const clap_context_menu_target* target,
                      const clap_context_menu_builder* builder);
    bool (*perform) (const clap_plugin* plugin, const clap_context_menu_target* target, clap_id action_id);
};

struct clap_host_context_menu
{
    bool (*populate) (const clap_host* host, const clap_context_menu_target* target,
                      const clap_context_menu_builder* builder);
    bool (*perform) (const clap_host* host, const clap_context_menu_target* target, clap_id action_id);
    bool (*can_popup) (const clap_host* host);
    // Shows the menu at a place given relative to the plug-in's window; can_popup is asked first,
    // since a host may offer items but no popup.
    bool (*popup) (const clap_host* host, const clap_context_menu_target* target, int32_t screen_index, int32_t x,
                   int32_t y);
};

} // extern "C"

// Identifiers.
namespace clapids
{
// Looked up by comparing text, so each character counts, including the number after a slash:
// another number names an interface with another layout.
constexpr const char* pluginfactory = "clap.plugin-factory";
constexpr const char* audioports = "clap.audio-ports";
constexpr const char* params = "clap.params";
constexpr const char* state = "clap.state";
constexpr const char* latency = "clap.latency";
constexpr const char* tail = "clap.tail";
constexpr const char* render = "clap.render";
constexpr const char* noteports = "clap.note-ports";
constexpr const char* gui = "clap.gui";
constexpr const char* audioportsconfig = "clap.audio-ports-config";
// Extensions that were drafts before 1.2: the stable id, and the draft id that
// hosts built before then ask for (the same interface).
constexpr const char* configurableaudioports = "clap.configurable-audio-ports/1";
constexpr const char* configurableaudioportsdraft = "clap.configurable-audio-ports.draft1";
constexpr const char* surround = "clap.surround/4";
constexpr const char* surrounddraft = "clap.surround.draft/4";
constexpr const char* ambisonic = "clap.ambisonic/3";
constexpr const char* ambisonicdraft = "clap.ambisonic.draft/3";
constexpr const char* presetload = "clap.preset-load/2";
constexpr const char* presetloaddraft = "clap.preset-load.draft/2";
constexpr const char* presetdiscoveryfactory = "clap.preset-discovery-factory/2";
constexpr const char* presetdiscoveryfactorydraft = "clap.preset-discovery-factory/draft-2";
constexpr const char* remotecontrols = "clap.remote-controls/2";
constexpr const char* remotecontrolsdraft = "clap.remote-controls.draft/2";
constexpr const char* statecontext = "clap.state-context/2";
constexpr const char* log = "clap.log";
constexpr const char* threadcheck = "clap.thread-check";
constexpr const char* timersupport = "clap.timer-support";
constexpr const char* posixfdsupport = "clap.posix-fd-support";
constexpr const char* contextmenu = "clap.context-menu/1";
constexpr const char* contextmenudraft = "clap.context-menu.draft/0";
// A window system for clap_window's api; the names after it are values for port_type. These are
// not extension ids.
constexpr const char* windowx11 = "x11";
constexpr const char* portsurround = "surround";
constexpr const char* portambisonic = "ambisonic";
constexpr const char* portmono = "mono";
constexpr const char* portstereo = "stereo";
} // namespace clapids

// ---- layout checks (LP64) ---------------------------------------------------
static_assert (sizeof (void*) == 8, "the layout checks below assume a 64-bit target");
// The packed bools, such as those in the resize hints and check entries, depend on this width.
static_assert (sizeof (bool) == 1);

static_assert (sizeof (clap_version) == 12);
static_assert (offsetof (clap_version, revision) == 8);

// 12 bytes of version, 4 of padding and three pointers: 16 + 24 = 40.
static_assert (sizeof (clap_plugin_entry) == 40);
static_assert (offsetof (clap_plugin_entry, init) == 16);
static_assert (offsetof (clap_plugin_entry, deinit) == 24);
static_assert (offsetof (clap_plugin_entry, get_factory) == 32);

// Nine pointers after the padded version: 16 + 72 = 88. The host structure reaches the same size
// with its own nine.
static_assert (sizeof (clap_plugin_descriptor) == 88);
static_assert (offsetof (clap_plugin_descriptor, id) == 16);
static_assert (offsetof (clap_plugin_descriptor, name) == 24);
static_assert (offsetof (clap_plugin_descriptor, url) == 40);
static_assert (offsetof (clap_plugin_descriptor, version_text) == 64);
static_assert (offsetof (clap_plugin_descriptor, description) == 72);
static_assert (offsetof (clap_plugin_descriptor, features) == 80);

static_assert (sizeof (clap_plugin_factory) == 24);
static_assert (offsetof (clap_plugin_factory, get_plugin_descriptor) == 8);
static_assert (offsetof (clap_plugin_factory, create_plugin) == 16);

static_assert (sizeof (clap_host) == 88);
static_assert (offsetof (clap_host, host_data) == 16);
static_assert (offsetof (clap_host, name) == 24);
static_assert (offsetof (clap_host, get_extension) == 56);
static_assert (offsetof (clap_host, request_restart) == 64);
static_assert (offsetof (clap_host, request_process) == 72);
static_assert (offsetof (clap_host, request_callback) == 80);

// Twelve pointers without padding. Two swapped neighbours would keep this size of 96, which is why
// the offsets are checked as well.
static_assert (sizeof (clap_plugin) == 96);
static_assert (offsetof (clap_plugin, plugin_data) == 8);
static_assert (offsetof (clap_plugin, init) == 16);
static_assert (offsetof (clap_plugin, destroy) == 24);
static_assert (offsetof (clap_plugin, activate) == 32);
static_assert (offsetof (clap_plugin, deactivate) == 40);
static_assert (offsetof (clap_plugin, start_processing) == 48);
static_assert (offsetof (clap_plugin, stop_processing) == 56);
static_assert (offsetof (clap_plugin, reset) == 64);
static_assert (offsetof (clap_plugin, process) == 72);
static_assert (offsetof (clap_plugin, get_extension) == 80);
static_assert (offsetof (clap_plugin, on_main_thread) == 88);

static_assert (sizeof (clap_event_header) == 16);
static_assert (offsetof (clap_event_header, time) == 4);
static_assert (offsetof (clap_event_header, space_id) == 8);
static_assert (offsetof (clap_event_header, type) == 10);
static_assert (offsetof (clap_event_header, flags) == 12);

static_assert (sizeof (clap_event_param_value) == 56);
static_assert (offsetof (clap_event_param_value, param_id) == 16);
static_assert (offsetof (clap_event_param_value, cookie) == 24);
static_assert (offsetof (clap_event_param_value, note_id) == 32);
static_assert (offsetof (clap_event_param_value, port_index) == 36);
static_assert (offsetof (clap_event_param_value, channel) == 38);
static_assert (offsetof (clap_event_param_value, key) == 40);
static_assert (offsetof (clap_event_param_value, value) == 48);

// Stays at 20 because nothing in it needs 8-byte alignment.
static_assert (sizeof (clap_event_param_gesture) == 20);
static_assert (offsetof (clap_event_param_gesture, param_id) == 16);

static_assert (sizeof (clap_event_transport) == 104);
static_assert (offsetof (clap_event_transport, flags) == 16);
static_assert (offsetof (clap_event_transport, song_pos_beats) == 24);
static_assert (offsetof (clap_event_transport, song_pos_seconds) == 32);
static_assert (offsetof (clap_event_transport, tempo) == 40);
static_assert (offsetof (clap_event_transport, tempo_inc) == 48);
static_assert (offsetof (clap_event_transport, loop_start_beats) == 56);
static_assert (offsetof (clap_event_transport, loop_end_beats) == 64);
static_assert (offsetof (clap_event_transport, loop_start_seconds) == 72);
static_assert (offsetof (clap_event_transport, loop_end_seconds) == 80);
static_assert (offsetof (clap_event_transport, bar_start) == 88);
static_assert (offsetof (clap_event_transport, bar_number) == 96);
static_assert (offsetof (clap_event_transport, tsig_num) == 100);
static_assert (offsetof (clap_event_transport, tsig_denom) == 102);

static_assert (sizeof (clap_input_events) == 24);
static_assert (offsetof (clap_input_events, size) == 8);
static_assert (offsetof (clap_input_events, get) == 16);
static_assert (sizeof (clap_output_events) == 16);
static_assert (offsetof (clap_output_events, try_push) == 8);

static_assert (sizeof (clap_audio_buffer) == 32);
static_assert (offsetof (clap_audio_buffer, data64) == 8);
static_assert (offsetof (clap_audio_buffer, channel_count) == 16);
static_assert (offsetof (clap_audio_buffer, latency) == 20);
static_assert (offsetof (clap_audio_buffer, constant_mask) == 24);

static_assert (sizeof (clap_process) == 64);
static_assert (offsetof (clap_process, frames_count) == 8);
static_assert (offsetof (clap_process, transport) == 16);
static_assert (offsetof (clap_process, audio_inputs) == 24);
static_assert (offsetof (clap_process, audio_outputs) == 32);
static_assert (offsetof (clap_process, audio_inputs_count) == 40);
static_assert (offsetof (clap_process, audio_outputs_count) == 44);
static_assert (offsetof (clap_process, in_events) == 48);
static_assert (offsetof (clap_process, out_events) == 56);

static_assert (sizeof (clap_istream) == 16);
static_assert (offsetof (clap_istream, read) == 8);
static_assert (sizeof (clap_ostream) == 16);
static_assert (offsetof (clap_ostream, write) == 8);

// The last id ends at 284, and the pointer inside raises the alignment to 8, so the size is
// rounded up to 288.
static_assert (sizeof (clap_audio_port_info) == 288);
static_assert (offsetof (clap_audio_port_info, name) == 4);
static_assert (offsetof (clap_audio_port_info, flags) == 260);
static_assert (offsetof (clap_audio_port_info, channel_count) == 264);
static_assert (offsetof (clap_audio_port_info, port_type) == 272);
static_assert (offsetof (clap_audio_port_info, in_place_pair) == 280);
static_assert (sizeof (clap_plugin_audio_ports) == 16);

static_assert (sizeof (clap_param_info) == 1320);
static_assert (offsetof (clap_param_info, flags) == 4);
static_assert (offsetof (clap_param_info, cookie) == 8);
static_assert (offsetof (clap_param_info, name) == 16);
static_assert (offsetof (clap_param_info, module) == 272);
static_assert (offsetof (clap_param_info, min_value) == 1296);
static_assert (offsetof (clap_param_info, max_value) == 1304);
static_assert (offsetof (clap_param_info, default_value) == 1312);

static_assert (sizeof (clap_plugin_params) == 48);
static_assert (offsetof (clap_plugin_params, get_value) == 16);
static_assert (offsetof (clap_plugin_params, flush) == 40);
static_assert (sizeof (clap_plugin_state) == 16);
static_assert (sizeof (clap_plugin_latency) == 8);
static_assert (sizeof (clap_plugin_tail) == 8);
static_assert (sizeof (clap_plugin_render) == 16);
static_assert (sizeof (clap_host_params) == 24);
static_assert (offsetof (clap_host_params, request_flush) == 16);
static_assert (sizeof (clap_host_state) == 8);
static_assert (sizeof (clap_host_latency) == 8);
static_assert (sizeof (clap_host_tail) == 8);

static_assert (sizeof (clap_host_audio_ports) == 16);
static_assert (offsetof (clap_host_audio_ports, rescan) == 8);

// Two bool-and-count pairs pack differently: 268 and 272 for the input, 288 and 292 for the
// output. The final pointer ends at 304.
static_assert (sizeof (clap_audio_ports_config) == 304);
static_assert (offsetof (clap_audio_ports_config, name) == 4);
static_assert (offsetof (clap_audio_ports_config, input_port_count) == 260);
static_assert (offsetof (clap_audio_ports_config, output_port_count) == 264);
static_assert (offsetof (clap_audio_ports_config, has_main_input) == 268);
static_assert (offsetof (clap_audio_ports_config, main_input_channel_count) == 272);
static_assert (offsetof (clap_audio_ports_config, main_input_port_type) == 280);
static_assert (offsetof (clap_audio_ports_config, has_main_output) == 288);
static_assert (offsetof (clap_audio_ports_config, main_output_channel_count) == 292);
static_assert (offsetof (clap_audio_ports_config, main_output_port_type) == 296);
static_assert (sizeof (clap_plugin_audio_ports_config) == 24);
static_assert (offsetof (clap_plugin_audio_ports_config, select) == 16);

// The single bool takes four bytes with its padding, then two counts end at 12, and port_type
// moves up to 16.
static_assert (sizeof (clap_audio_port_configuration_request) == 32);
static_assert (offsetof (clap_audio_port_configuration_request, port_index) == 4);
static_assert (offsetof (clap_audio_port_configuration_request, channel_count) == 8);
static_assert (offsetof (clap_audio_port_configuration_request, port_type) == 16);
static_assert (offsetof (clap_audio_port_configuration_request, port_details) == 24);
static_assert (sizeof (clap_plugin_configurable_audio_ports) == 16);

static_assert (sizeof (clap_plugin_surround) == 16);
static_assert (offsetof (clap_plugin_surround, get_channel_map) == 8);
static_assert (sizeof (clap_ambisonic_config) == 8);
static_assert (offsetof (clap_ambisonic_config, normalization) == 4);
static_assert (sizeof (clap_plugin_ambisonic) == 16);
static_assert (offsetof (clap_plugin_ambisonic, get_config) == 8);

static_assert (sizeof (clap_universal_plugin_id) == 16);
static_assert (offsetof (clap_universal_plugin_id, id) == 8);
static_assert (sizeof (clap_preset_discovery_metadata_receiver) == 88);
static_assert (offsetof (clap_preset_discovery_metadata_receiver, on_error) == 8);
static_assert (offsetof (clap_preset_discovery_metadata_receiver, begin_preset) == 16);
static_assert (offsetof (clap_preset_discovery_metadata_receiver, add_plugin_id) == 24);
static_assert (offsetof (clap_preset_discovery_metadata_receiver, set_flags) == 40);
static_assert (offsetof (clap_preset_discovery_metadata_receiver, set_timestamps) == 64);
static_assert (offsetof (clap_preset_discovery_metadata_receiver, add_extra_info) == 80);
static_assert (sizeof (clap_preset_discovery_filetype) == 24);
static_assert (sizeof (clap_preset_discovery_location) == 32);
static_assert (offsetof (clap_preset_discovery_location, name) == 8);
static_assert (offsetof (clap_preset_discovery_location, kind) == 16);
static_assert (offsetof (clap_preset_discovery_location, location) == 24);
// The flags occupy 8 bytes with padding, six pointers reach 56, and the timestamp ends at 64.
static_assert (sizeof (clap_preset_discovery_soundpack) == 64);
static_assert (offsetof (clap_preset_discovery_soundpack, release_timestamp) == 56);
static_assert (sizeof (clap_preset_discovery_provider_descriptor) == 40);
static_assert (offsetof (clap_preset_discovery_provider_descriptor, id) == 16);
static_assert (offsetof (clap_preset_discovery_provider_descriptor, vendor) == 32);
static_assert (sizeof (clap_preset_discovery_provider) == 48);
static_assert (offsetof (clap_preset_discovery_provider, init) == 16);
static_assert (offsetof (clap_preset_discovery_provider, get_metadata) == 32);
static_assert (offsetof (clap_preset_discovery_provider, get_extension) == 40);
static_assert (sizeof (clap_preset_discovery_indexer) == 88);
static_assert (offsetof (clap_preset_discovery_indexer, name) == 16);
static_assert (offsetof (clap_preset_discovery_indexer, indexer_data) == 48);
static_assert (offsetof (clap_preset_discovery_indexer, declare_filetype) == 56);
static_assert (offsetof (clap_preset_discovery_indexer, declare_location) == 64);
static_assert (offsetof (clap_preset_discovery_indexer, get_extension) == 80);
static_assert (sizeof (clap_preset_discovery_factory) == 24);
static_assert (offsetof (clap_preset_discovery_factory, create) == 16);
static_assert (sizeof (clap_plugin_preset_load) == 8);
static_assert (sizeof (clap_host_preset_load) == 16);
static_assert (offsetof (clap_host_preset_load, loaded) == 8);

// The same numbers as for clap_event_param_value, which pins the two layouts to each other.
static_assert (sizeof (clap_event_param_mod) == 56);
static_assert (offsetof (clap_event_param_mod, param_id) == 16);
static_assert (offsetof (clap_event_param_mod, cookie) == 24);
static_assert (offsetof (clap_event_param_mod, note_id) == 32);
static_assert (offsetof (clap_event_param_mod, port_index) == 36);
static_assert (offsetof (clap_event_param_mod, channel) == 38);
static_assert (offsetof (clap_event_param_mod, key) == 40);
static_assert (offsetof (clap_event_param_mod, amount) == 48);
// The last bool ends at 549, rounded up to the 4-byte alignment of the ids: 552.
static_assert (sizeof (clap_remote_controls_page) == 552);
static_assert (offsetof (clap_remote_controls_page, page_id) == 256);
static_assert (offsetof (clap_remote_controls_page, page_name) == 260);
static_assert (offsetof (clap_remote_controls_page, param_ids) == 516);
static_assert (offsetof (clap_remote_controls_page, is_for_preset) == 548);
static_assert (sizeof (clap_plugin_remote_controls) == 16);
static_assert (offsetof (clap_plugin_remote_controls, get) == 8);
static_assert (sizeof (clap_host_remote_controls) == 16);
static_assert (offsetof (clap_host_remote_controls, suggest_page) == 8);
static_assert (sizeof (clap_plugin_state_context) == 16);
static_assert (offsetof (clap_plugin_state_context, load) == 8);

static_assert (sizeof (clap_host_log) == 8);
static_assert (sizeof (clap_host_thread_check) == 16);
static_assert (offsetof (clap_host_thread_check, is_audio_thread) == 8);

static_assert (sizeof (clap_window) == 16);
static_assert (offsetof (clap_window, x11) == 8);
static_assert (sizeof (clap_gui_resize_hints) == 12);
static_assert (offsetof (clap_gui_resize_hints, aspect_ratio_width) == 4);
// Fifteen function pointers: 15 * 8 = 120. create as the third sits at 16, and hide as the last at
// 112.
static_assert (sizeof (clap_plugin_gui) == 120);
static_assert (offsetof (clap_plugin_gui, create) == 16);
static_assert (offsetof (clap_plugin_gui, set_scale) == 32);
static_assert (offsetof (clap_plugin_gui, get_size) == 40);
static_assert (offsetof (clap_plugin_gui, set_parent) == 80);
static_assert (offsetof (clap_plugin_gui, show) == 104);
static_assert (offsetof (clap_plugin_gui, hide) == 112);
static_assert (sizeof (clap_plugin_timer_support) == 8);
static_assert (sizeof (clap_host_timer_support) == 16);
static_assert (offsetof (clap_host_timer_support, unregister_timer) == 8);
static_assert (sizeof (clap_plugin_posix_fd_support) == 8);
static_assert (sizeof (clap_host_posix_fd_support) == 24);
static_assert (offsetof (clap_host_posix_fd_support, unregister_fd) == 16);

static_assert (sizeof (clap_host_gui) == 40);
static_assert (offsetof (clap_host_gui, request_resize) == 8);
static_assert (offsetof (clap_host_gui, request_show) == 16);
static_assert (offsetof (clap_host_gui, request_hide) == 24);
static_assert (offsetof (clap_host_gui, closed) == 32);

static_assert (sizeof (clap_context_menu_target) == 8);
static_assert (offsetof (clap_context_menu_target, id) == 4);
static_assert (sizeof (clap_context_menu_entry) == 16);
static_assert (offsetof (clap_context_menu_entry, is_enabled) == 8);
static_assert (offsetof (clap_context_menu_entry, action_id) == 12);
static_assert (sizeof (clap_context_menu_check_entry) == 16);
static_assert (offsetof (clap_context_menu_check_entry, is_enabled) == 8);
static_assert (offsetof (clap_context_menu_check_entry, is_checked) == 9);
static_assert (offsetof (clap_context_menu_check_entry, action_id) == 12);
static_assert (sizeof (clap_context_menu_item_title) == 16);
static_assert (offsetof (clap_context_menu_item_title, is_enabled) == 8);
// Pointer and bool use 9 bytes, and tail padding makes 16 so that arrays keep the pointer aligned.
static_assert (sizeof (clap_context_menu_submenu) == 16);
static_assert (offsetof (clap_context_menu_submenu, is_enabled) == 8);
static_assert (sizeof (clap_context_menu_builder) == 24);
static_assert (offsetof (clap_context_menu_builder, add_item) == 8);
static_assert (offsetof (clap_context_menu_builder, supports) == 16);
static_assert (sizeof (clap_plugin_context_menu) == 16);
static_assert (offsetof (clap_plugin_context_menu, perform) == 8);
static_assert (sizeof (clap_host_context_menu) == 32);
static_assert (offsetof (clap_host_context_menu, perform) == 8);
static_assert (offsetof (clap_host_context_menu, can_popup) == 16);
static_assert (offsetof (clap_host_context_menu, popup) == 24);
