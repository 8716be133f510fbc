#!/usr/bin/env python3
"""Writes assets/scenes/3rd_Scene.json, the gameplay scene with all ten levels.

The scene is regular data and can be edited by hand; this script is how its repetitive parts (ten
level areas, their triggers, targets and start points) were laid out, and it can lay them out
again after a change of plan. Run it from the repository root.
"""
import json
import os

LEVELS = 10
SPACING = 400.0     # m between level areas along x
BAY_Z = 120.0       # m from the truck's start to the loading bay
DELIVERY_Z = 300.0  # m from the start to the delivery point

INSTRUCTIONS = [
    "Walk to your truck, climb in and start the engine. Park in the green loading bay, then drive on to the delivery point.",
    "A trailer is hitched behind you today. Take it to the loading bay, wait for the crew, then deliver it at the finish.",
    "Car transport! Drive the first car onto the transporter at the bay, then take the second car to the delivery point.",
    "Another trailer job: follow the arrows to the bay, park, then bring the trailer to the delivery point.",
    "Your first cargo run. Park in the loading bay and wait while the cargo is loaded, then deliver it.",
    "Pick up the cargo at the loading bay and deliver it safely. Mind the loose boxes on the road.",
    "Heavy load today. Park at the bay for loading, then drive carefully to the delivery point.",
    "The crew swaps your load at the bay. Park, wait for the new cargo and deliver it on time.",
    "A long haul: load up at the bay and follow the map marker to the delivery point.",
    "The last delivery. Load the cargo at the bay and bring it home to finish the season.",
]


def obj(name, *, pos=None, rot=None, scale=None, active=None, tag=None, layer=None,
        components=None, children=None, template=None):
    o = {}
    if template:
        o["template"] = template
    o["name"] = name
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [float(v) for v in pos]
    if rot is not None:
        o["rotation"] = [float(v) for v in rot]
    if scale is not None:
        o["scale"] = [float(v) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def bind(target, call, arg=None):
    b = {"target": target, "call": call}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, call, *, active=True, arg=None, target="GameManager"):
    return obj(name, active=active, components=[
        comp("Image"), comp("Button", onClick=[bind(target, call, arg)])])


def panel(name, children=None, active=False, extra=None):
    comps = [comp("Image", color=[0, 0, 0, 0.6])] + (extra or [])
    return obj(name, active=active, components=comps, children=children or [])


def audio(name, clip, loop=False, play=False):
    return obj(name, components=[comp("AudioSource", clip=clip, loop=loop, playOnAwake=play)])


def level_x(level):
    return (level - 1) * SPACING


def prop(name, pos):
    # A loose box on the road: a trigger box until the truck hits it, then a free body.
    return obj(name, pos=pos, tag="Objects_", components=[
        comp("Rigidbody", mass=40, isKinematic=True),
        comp("Collider", shape="Box", size=[1, 1, 1], isTrigger=True),
        comp("Collider", shape="Mesh", enabled=False, convex=True,
             vertices=[[x, y, z] for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]),
    ])


def level_group(level):
    x = level_x(level)
    bay = obj("Parking1", pos=[x, 1.5, BAY_Z], tag="Parking1", components=[
        comp("Collider", shape="Box", size=[8, 3, 14], isTrigger=True)], children=[
        obj("BayMarker"),                              # hidden on arrival
        obj("BaySign", active=(level == 3)),           # level 3: the transporter ramp, shown on arrival
        obj("ParkingLights", active=False),            # shown for the 12 s park
        obj("ParkPose", pos=[0, -1, 0], active=False),  # where the truck is parked
    ])
    delivery = obj("Delivery", pos=[x, 1.5, DELIVERY_Z], tag="Trailer_Attach", components=[
        comp("Collider", shape="Box", size=[10, 3, 14], isTrigger=True)], children=[
        obj("DeliveryMarker"),
        obj("FinishCar", active=False),
        obj("FinishCrowd", active=False),
    ])
    return obj("Level%d" % level, active=False, children=[
        bay, delivery,
        prop("Crate1", [x + 2.5, 0.5, 60]),
        prop("Crate2", [x - 2.5, 0.5, 210]),
        obj("Road", pos=[x, 0.01, DELIVERY_Z / 2]),
    ])


def start_points():
    kids = []
    for level in range(1, LEVELS + 1):
        x = level_x(level)
        kids.append(obj("Truck%d" % level, pos=[x, 0.1, 0]))
        kids.append(obj("Driver%d" % level, pos=[x - 6, 1, -4], rot=[0, 90, 0]))
    return obj("StartPoints", children=kids)


def targets():
    # Index = Pick_Traielrs entry: first targets at each level's bay, loaded cargo at its delivery.
    first = {0: 1, 1: 2, 2: 3, 3: 4, 4: 5, 6: 6, 8: 7, 10: 8, 12: 9, 14: 10}
    cargo = {5: 5, 7: 6, 9: 7, 11: 8, 13: 9, 15: 10}
    kids = []
    for i in range(16):
        if i in first:
            level = first[i]
            kid = obj("Target%d" % i, pos=[level_x(level), 0, BAY_Z])
            if i == 2:  # level 3's second car drives to the delivery point
                kid["children"] = [obj("Bay"), obj("Ramp"), obj("Lot"),
                                   obj("SecondCarTarget", pos=[0, 0, DELIVERY_Z - BAY_Z])]
        else:
            level = cargo[i]
            kid = obj("Cargo%d" % i, pos=[level_x(level), 0, DELIVERY_Z], active=False)
        kids.append(kid)
    return obj("Targets", children=kids)


def wheel(owner, name, pos, radius):
    return obj(name, pos=pos, components=[comp("WheelCollider", radius=radius,
                                               visual=owner + "/" + name + "/Tyre")],
               children=[obj("Tyre")])


def vehicle_body(name, *, truck, active, pos=None):
    """A truck (six wheels, 8 t) or a car (four wheels, 1.3 t) the package can drive."""
    if truck:
        colliders = [comp("Collider", shape="Box", center=[0, 1.35, -0.6], size=[2.5, 1.1, 8.4]),
                     comp("Collider", shape="Box", center=[0, 1.95, 3.4], size=[2.4, 1.7, 1.8])]
        wheels = [wheel(name, n, p, 0.5) for n, p in [
            ("WheelFL", [-1.05, 1.0, 3.2]), ("WheelFR", [1.05, 1.0, 3.2]),
            ("WheelML", [-1.05, 1.0, -1.7]), ("WheelMR", [1.05, 1.0, -1.7]),
            ("WheelRL", [-1.05, 1.0, -3.1]), ("WheelRR", [1.05, 1.0, -3.1])]]
        driven = ["WheelML", "WheelMR", "WheelRL", "WheelRR"]
        body = comp("Rigidbody", mass=8000, centerOfMass=[0, 0.9, 0.3])
    else:
        colliders = [comp("Collider", shape="Box", center=[0, 0.8, 0], size=[1.8, 0.9, 4.2])]
        wheels = [wheel(name, n, p, 0.35) for n, p in [
            ("WheelFL", [-0.8, 0.6, 1.35]), ("WheelFR", [0.8, 0.6, 1.35]),
            ("WheelRL", [-0.8, 0.6, -1.35]), ("WheelRR", [0.8, 0.6, -1.35])]]
        driven = ["WheelRL", "WheelRR"]
        body = comp("Rigidbody", mass=1300, centerOfMass=[0, 0.4, 0])
    controller = comp("VehicleController", steeringWheels=[name + "/WheelFL", name + "/WheelFR"],
                      drivenWheels=[name + "/" + w for w in driven])
    if not truck:
        controller.update(topSpeed=25, enginePower=90000, maxDriveForce=6000)
    look = comp("MeshRenderer", mesh="brantic_truck" if truck else "car",
                material="TruckMat" if truck else "CarPaint")
    return obj(name, pos=pos, layer="Vehicle", active=active,
               components=[body] + colliders + [look, controller,
                                                 comp("MinimapIcon", enabled=False, icon="truck" if truck else "car"),
                                                 comp("TruckFailWatch")],
               children=wheels)


def vehicle(name, *, truck, active, pos=None):
    v = vehicle_body(name, truck=truck, active=active, pos=pos)
    v["components"].append(comp("Truck_Collision", TruckPlayer=name,
             EnterTrigger=name + "/EnterZone",
             Finish_Scene="FinishScene", Effects_Finish="EffectsFinish",
             Pick_Traielrs=["Targets/" + ("Target%d" % i if i in (0, 1, 2, 3, 4, 6, 8, 10, 12, 14)
                                          else "Cargo%d" % i) for i in range(16)],
             All_Trailers=["Trailers/TrailerLevel2", "Trailers/TrailerLevel4", "Trailers/CargoGroup"],
             Crashedsound="Audio/Crash"))
    v["children"].append(obj("EnterZone", pos=[-2.5 if truck else -1.8, 1, 0], tag="Enter", components=[
        comp("Collider", shape="Box", size=[2, 3, 4], isTrigger=True)]))
    return v


def scene():
    l3x = level_x(3)
    truck = vehicle("Truck", truck=True, active=False)
    truck["children"] += [obj("CabDriver", pos=[0.5, 2.2, 3.4], active=False),
                          obj("DriverPos", pos=[-3.5, 0, 0])]
    car1 = vehicle("Car1", truck=False, active=False, pos=[l3x + 6, 0.2, 10])
    car2 = vehicle("Car2", truck=False, active=False, pos=[l3x, 0.2, BAY_Z + 30])

    canvas_children = [
        obj("LevelLabel", components=[comp("Text", text=" 1"), comp("Level_NO_Script", levelNo="Canvas/LevelLabel")]),
        button("PauseButton", "GamePlayManager.Pause_Button"),
        panel("PauseUI", [
            button("Resume", "GamePlayManager.Resumec_Button"),
            button("Restart", "GamePlayManager.Restart_Button"),
            button("Home", "GamePlayManager.Home_Home"),
            obj("MusicSlider", components=[comp("Slider", value=0.3, onValueChanged=[bind("GameManager", "GamePlayManager.SetVolume")])]),
            obj("SfxSlider", components=[comp("Slider", value=1, onValueChanged=[bind("GameManager", "GamePlayManager.SetSfx")])]),
        ]),
        panel("FailUI", [button("Restart", "GamePlayManager.Restart_Button"),
                         button("Home", "GamePlayManager.Home_Home")]),
        panel("CompleteUI", [button("Next", "GamePlayManager.Next_Button"),
                             button("Restart", "GamePlayManager.Restart_Button"),
                             button("Home", "GamePlayManager.Home_Home")]),
        button("StartButton", "GamePlayManager.Engine_StartButton", active=False),
        button("EnterButton", "GamePlayManager.Enter_Driver", active=False),
        panel("InstructionPanel", [
            obj("ObjectivePanel", components=[comp("Objective", ObjectiveText="Canvas/InstructionPanel/ObjectivePanel/Text",
                                                    Instructions=INSTRUCTIONS,
                                                    OK_DoneButton="Canvas/InstructionPanel/ObjectivePanel/OK")],
                children=[
                    obj("Text", components=[comp("Text"), comp("TextTypeWritter", m_characterInterval=0.03)]),
                    obj("OK", active=False, components=[comp("Image"), comp("Button", onClick=[
                        bind("Canvas/InstructionPanel/ObjectivePanel", "Objective.OKDone")])]),
                ]),
        ]),
        obj("DarkScreen", active=False, components=[comp("Image", color=[0, 0, 0, 1])]),
        obj("DarkScreen2", active=False, components=[comp("Image", color=[0, 0, 0, 1])]),
    ]
    def pedal(name, role, *extra):
        return obj(name, components=[comp("Image"), comp("DrivingButtons", role=role)] + list(extra))
    drive_canvas = obj("MainDriveCanvas", active=False, components=[comp("Canvas")], children=[
        obj("ControlsButtons", active=False, children=[
            obj("Buttons", children=[
                pedal("Accelerator", "Accelerator", comp("EventTrigger",
                      pointerDown=[bind("GameManager", "GamePlayManager.Race_Press")],
                      pointerUp=[bind("GameManager", "GamePlayManager.Race_Release")])),
                pedal("Brake", "Brake", comp("Button", onClick=[bind("GameManager", "GamePlayManager.Brake_Sound")])),
                pedal("Left", "Left"),
                pedal("Right", "Right"),
            ]),
            obj("Wheel", active=False, children=[
                obj("SteeringWheel", components=[comp("Image", sprite="steering_wheel")]),
                pedal("Accelerator", "Accelerator", comp("EventTrigger",
                      pointerDown=[bind("GameManager", "GamePlayManager.Race_Press")],
                      pointerUp=[bind("GameManager", "GamePlayManager.Race_Release")])),
                pedal("Brake", "Brake", comp("Button", onClick=[bind("GameManager", "GamePlayManager.Brake_Sound")])),
            ]),
            button("Horn", "GamePlayManager.Horn_Sound"),
            button("ControlToggle", "GamePlayManager.ChangeControl"),
            button("ExitButton", "GamePlayManager.Exit_Driver"),
        ]),
    ])
    driver_canvas = obj("DriverCanvas", components=[comp("Canvas"), comp("EventSystem")], children=[
        obj("OnFootControls", children=[
            obj("RunButton", components=[comp("Image"), comp("ButtonVirtual")]),
        ]),
    ])
    manager = obj("GameManager", components=[
        comp("GamePlayManager",
             Pause_UI="Canvas/PauseUI", Fail_UI="Canvas/FailUI", Complete_UI="Canvas/CompleteUI",
             controls_Buttons="MainDriveCanvas/ControlsButtons",
             RUN_Button="DriverCanvas/OnFootControls/RunButton",
             Dark_Screen="Canvas/DarkScreen", DarkScreen2="Canvas/DarkScreen2",
             InstructionPanel="Canvas/InstructionPanel", StartButton="Canvas/StartButton",
             Music="Audio/Music", BtnTap="Audio/Tap", hornAudio="Audio/Horn",
             BrakeSound="Audio/Brake", CarHorn="Audio/CarHorn", CarEngineStart="Audio/CarEngineStart",
             TruckStart="Audio/TruckStart", Driverlvl_3Pos="Level3DriverPos",
             TruckDriver="Truck/CabDriver",
             Arrows=["DirectionArrows/Arrow%d" % i for i in range(10)]),
        comp("DrivingControls", buttonsPanel="MainDriveCanvas/ControlsButtons/Buttons",
             wheelPanel="MainDriveCanvas/ControlsButtons/Wheel"),
    ])
    registry = obj("Registry", components=[comp("Truck_Loader",
        BranticTruck1="Truck", Driver_Men="Driver", Main_DriveCanvas="MainDriveCanvas",
        DriverCanvas_Parrent="DriverCanvas", Camera_Controller="CameraRig",
        Enter_Button="Canvas/EnterButton", ExitButton="MainDriveCanvas/ControlsButtons/ExitButton",
        Driver_Pos="Truck/DriverPos", Map_Cube="MapCube", Cars=["Car1", "Car2"], Cam="DriveCam",
        Camera_Distance="DriveCam")])
    level_setup = obj("LevelSetup", components=[comp("LM_BranticTruck",
        levels=["Levels/Level%d" % i for i in range(1, LEVELS + 1)],
        Truck_Position=["StartPoints/Truck%d" % i for i in range(1, LEVELS + 1)],
        Driver_Position=["StartPoints/Driver%d" % i for i in range(1, LEVELS + 1)],
        Environment="Environment")])
    intro = obj("Intro", components=[comp("CutScene_MovieManager")], children=[
        obj("Shot1", pos=[0, 12, -30], rot=[15, 0, 0], components=[comp("Camera"), comp("Animator")],
            children=[obj("TransporterCar", active=False)]),
        obj("Shot2", pos=[20, 6, 40], rot=[10, -120, 0], active=False, components=[comp("Camera")]),
    ])
    trailers = obj("Trailers", children=[
        obj("TrailerLevel2", active=False, pos=[level_x(2), 1, -12]),
        obj("TrailerLevel4", active=False, pos=[level_x(4), 1, -12]),
        obj("CargoGroup", active=False, children=[obj("Cargo%d" % i, active=(i == 6)) for i in range(7)]),
    ])
    audio_root = obj("Audio", children=[
        audio("Music", "gameplay_music", loop=True, play=True), audio("Tap", "tap"),
        audio("Horn", "truck_horn"), audio("Brake", "brake"), audio("CarHorn", "car_horn"),
        audio("CarEngineStart", "car_engine_start"), audio("TruckStart", "truck_engine_start"),
        audio("Crash", "crash"),
    ])
    environment = obj("Environment", active=False, children=[
        obj("Ground", pos=[level_x(LEVELS) / 2, -0.5, 150], layer="Terrain",
            components=[comp("Collider", shape="Box", size=[level_x(LEVELS) + 400, 1, 1000])]),
        obj("Sun", rot=[50, -30, 0]),
    ])
    driver = obj("Driver", pos=[-6, 1, -4], tag="Player", components=[
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("Collider", shape="Capsule", radius=0.4, height=1.8),
        comp("Driver_Script"),
    ])
    return {"objects": [
        registry, level_setup, manager, environment,
        obj("Levels", children=[level_group(i) for i in range(1, LEVELS + 1)]),
        start_points(), targets(), trailers, truck, car1, car2, driver,
        obj("Level3DriverPos", pos=[l3x + 4, 1, BAY_Z + 30]),
        obj("MapCube", pos=[0, 30, 0]),
        obj("DirectionArrows", children=[obj("Arrow%d" % i, active=False, pos=[0, 3, 20 + 28 * i])
                                         for i in range(10)]),
        obj("FinishScene", active=False), obj("EffectsFinish", active=False),
        obj("CameraRig", pos=[-6, 3, -10], children=[obj("Camera", components=[comp("Camera")])]),
        obj("DriveCam", components=[comp("Camera", enabled=False), comp("DrivingCamera")]),
        intro, audio_root,
        obj("Canvas", components=[comp("Canvas")], children=canvas_children),
        drive_canvas, driver_canvas,
    ]}


if __name__ == "__main__":
    path = os.path.join("assets", "scenes", "3rd_Scene.json")
    with open(path, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
    print("wrote", path)
