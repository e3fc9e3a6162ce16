-- One script for the Ardour checks here (run by ardour7-lua, no GUI, the
-- dummy engine), either plug-in format. Opens SDIR/base.ardour; with ADD=1
-- first adds the plug-in (FMT = LV2, found by its URI, or VST3, by its class
-- id) to track "Drums", picks PROGRAM from Ardour's preset list and sets
-- SET ("Wet=0.8,Length=0.7": Ardour's controls by their names). Prints
-- Ardour's view of every parameter ("params:") and the preset Ardour
-- remembers ("last_preset"); with SAVE=1 saves the session. With PRESETS=1,
-- first lists the presets Ardour offers for FMT before any instance exists
-- ("preset:"). With IDLE=seconds, prints the process's wake-ups a second
-- while the session sits idle, transport stopped ("wake-ups/s:"), with the
-- plug-in if the track holds it, without if not.
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(os.getenv("SDIR"), "base")
assert(Session, "no session")
local track = Session:route_by_name("Drums")
local ids = { VST3 = { "ABCDEF019182FAEB4F726368566C726E", ARDOUR.PluginType.VST3 },
              LV2 = { "https://orchardly.example/velloran", ARDOUR.PluginType.LV2 } }
local id = ids[os.getenv("FMT") or "LV2"]

-- Context switches of all the process's threads.
local function switches()
  local pid = io.open("/proc/self/stat"):read("*l"):match("^(%d+)")
  local total = 0
  for task in io.popen("ls /proc/" .. pid .. "/task"):lines() do
    local f = io.open("/proc/" .. pid .. "/task/" .. task .. "/status")
    if f then
      for line in f:lines() do
        local n = line:match("^voluntary_ctxt_switches:%s+(%d+)") or line:match("^nonvoluntary_ctxt_switches:%s+(%d+)")
        if n then total = total + tonumber(n) end
      end
      f:close()
    end
  end
  return total
end
local function measureidle()
  local idle = tonumber(os.getenv("IDLE") or "")
  if not idle then return end
  ARDOUR.LuaAPI.usleep(2000000)
  local before = switches()
  ARDOUR.LuaAPI.usleep(math.floor(idle * 1000000))
  print(string.format("wake-ups/s: %.1f", (switches() - before) / idle))
end

if os.getenv("PRESETS") == "1" then
  local info = ARDOUR.LuaAPI.new_plugin_info(id[1], id[2])
  assert(not info:isnil(), "no plugin info")
  for p in info:get_presets(false):iter() do print("preset:", p.label, p.uri) end
end
local proc
if os.getenv("ADD") == "1" then
  proc = ARDOUR.LuaAPI.new_plugin(Session, id[1], id[2], "")
  assert(not proc:isnil(), "no plugin")
  track:add_processor_by_index(proc, 0, nil, true)
else
  proc = track:nth_plugin(0)
  if proc:isnil() then
    measureidle()
    close_session()
    return
  end
end
ARDOUR.LuaAPI.usleep(500000)
local plugin = proc:to_insert():plugin(0)
local automatable = proc:to_automatable()
local function controls()
  local found = {}
  for p in automatable:all_automatable_params():iter() do
    local c = automatable:automation_control(p, false)
    if not c:isnil() and c:name() ~= "" then found[#found+1] = c end
  end
  return found
end
local function control(name)
  for _, c in ipairs(controls()) do if c:name() == name then return c end end
end
local program = os.getenv("PROGRAM")
if program and program ~= "" then
  local ps = plugin:preset_by_label(program)
  assert(ps and ps.valid, "no preset " .. program)
  print("load_preset", program, plugin:load_preset(ps))
  ARDOUR.LuaAPI.usleep(500000)
end
for name, value in string.gmatch(os.getenv("SET") or "", "([^,=]+)=([^,]+)") do
  local c = control(name)
  assert(c, "no control " .. name)
  c:set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
end
ARDOUR.LuaAPI.usleep(500000)
local out = {}
for _, c in ipairs(controls()) do out[#out+1] = c:name() .. "=" .. string.format("%.4f", c:get_value()) end
print("params:", table.concat(out, " "))
measureidle()
local lp = plugin:last_preset()
print("last_preset", lp.valid, lp.label)
if os.getenv("SAVE") == "1" then Session:save_state("", false, false, false, false, false) print("saved") end
close_session()
