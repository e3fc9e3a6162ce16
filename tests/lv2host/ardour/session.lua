-- Adds the LV2 plug-in to track "Drums" of a copy of the shared base session,
-- optionally picks a bundled preset by its label, sets port values by their
-- names, prints Ardour's view of every parameter, and saves.
-- env: SDIR (the session folder), PROGRAM (a preset label), SET ("Wet=0.8,Length=0.7")
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(os.getenv("SDIR"), "base")
assert(Session, "no session")
local t = Session:route_by_name("Drums")
local proc = ARDOUR.LuaAPI.new_plugin(Session, "https://orchardly.example/velloran", ARDOUR.PluginType.LV2, "")
assert(not proc:isnil(), "no plugin")
t:add_processor_by_index(proc, 0, nil, true)
ARDOUR.LuaAPI.usleep(500000)
local pl = proc:to_insert():plugin(0)
local function control(name)
  local a = proc:to_automatable()
  for p in a:all_automatable_params():iter() do
    local c = a:automation_control(p, false)
    if not c:isnil() and c:name() == name then return c end
  end
end
local program = os.getenv("PROGRAM")
if program and program ~= "" then
  local ps = pl:preset_by_label(program)
  assert(ps and ps.valid, "no preset " .. program)
  print("load_preset", program, pl:load_preset(ps))
  ARDOUR.LuaAPI.usleep(500000)
end
for name, value in string.gmatch(os.getenv("SET") or "", "([^,=]+)=([^,]+)") do
  local c = control(name)
  assert(c, "no control " .. name)
  c:set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
end
ARDOUR.LuaAPI.usleep(500000)
local out = {}
local a = proc:to_automatable()
for p in a:all_automatable_params():iter() do
  local c = a:automation_control(p, false)
  if not c:isnil() then out[#out+1] = c:name() .. "=" .. string.format("%.4f", c:get_value()) end
end
print("params:", table.concat(out, " "))
Session:save_state("", false, false, false, false, false)
close_session()
