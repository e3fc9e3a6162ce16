-- Reopens the session, prints Ardour's view of the plug-in's parameters (and
-- the automatable controls it has), saves again with SAVE=1.
-- env: SDIR, SAVE
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(os.getenv("SDIR"), "base")
ARDOUR.LuaAPI.usleep(500000)
local proc = Session:route_by_name("Drums"):nth_plugin(0)
assert(not proc:isnil(), "no plugin")
local out = {}
local a = proc:to_automatable()
for p in a:all_automatable_params():iter() do
  local c = a:automation_control(p, false)
  if not c:isnil() then out[#out+1] = c:name() .. "=" .. string.format("%.4f", c:get_value()) end
end
print("params:", table.concat(out, " "))
if os.getenv("SAVE") == "1" then Session:save_state("", false, false, false, false, false) print("saved") end
close_session()
