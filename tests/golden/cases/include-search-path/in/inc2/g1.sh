echo g1
