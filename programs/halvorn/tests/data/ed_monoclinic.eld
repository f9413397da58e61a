! Reciprocal planes of a monoclinic P cell 4.200 5.700 7.300 90.000 103.000 90.000
! all of them through a*, turned about it by their reference angles
camera_constant 1.0
reciprocal_bases
0.244358 0.175439 90.0000 0.0000 P ! a* and (0 1 0)*
0.244358 0.140590 77.0000 90.0000 P ! a* and (0 0 1)*
0.244358 0.224820 81.9133 37.9835 P ! a* and (0 1 1)*
0.244358 0.224820 98.0867 -37.9835 P ! a* and (0 1 -1)*
0.244358 0.331422 78.9977 57.3665 P ! a* and (0 1 2)*
end_reciprocal_bases
