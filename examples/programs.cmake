# The example programs, one source file each. The guide's programs are those whose names begin with guide_.
set(vek_examples minimal_host run_scene)
set(vek_guide_examples
    guide_materials
    guide_joints
    guide_car
    guide_ragdoll
    guide_rope
    guide_queries
    guide_scene
    guide_snapshot
)
